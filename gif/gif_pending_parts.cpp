// Stand-ins for operations whose real versions come with reading, rendering, frame import and
// painting. Each is replaced (and removed from this file) when its own file lands.
#include "gif/gif_exception.h"
#include "gif/gif_image.h"
#include "gif/gif_messages.h"
#include "platform/bitmap.h"

// Until painters exist, an animation shows its first frame.
void TGIFImage::DrawAnimated(TCanvas* canvas, const TRect& rect) {
  Frames->Frame(0)->DrawFrame(canvas, rect, HasPaintOption(PaintOptions, paintTransparent),
                              HasPaintOption(PaintOptions, paintTiled));
}

void TGIFImage::LoadFromClipboardFormat(TClipboardFormat, THandle, HPALETTE) {
  throw GIFException(kMsgUnsupportedClipboardFormat);
}

void TGIFImage::SaveToClipboardFormat(TClipboardFormat&, THandle&, HPALETTE&) {
  if (GetEmpty()) return;
  throw GIFException(kMsgClipboardStoreFailed);
}

void TGIFImage::StopAllPainters() {}


