// Stand-ins for operations whose real versions come with reading, rendering, frame import and
// painting. Each is replaced (and removed from this file) when its own file lands.
#include "gif/gif_exception.h"
#include "gif/gif_image.h"
#include "gif/gif_messages.h"
#include "platform/bitmap.h"

void TGIFImage::LoadFromClipboardFormat(TClipboardFormat, THandle, HPALETTE) {
  throw GIFException(kMsgUnsupportedClipboardFormat);
}

void TGIFImage::SaveToClipboardFormat(TClipboardFormat&, THandle&, HPALETTE&) {
  if (GetEmpty()) return;
  throw GIFException(kMsgClipboardStoreFailed);
}
