// Unit start-up and shutdown of the GIF library.
#include "gif/gif_image.h"
#include "gif/gif_registries.h"
#include "platform/clipboard.h"
#include "platform/gdi.h"
#include "platform/picture.h"

namespace {
bool gInitialized = false;
TClipboardFormat gClipboardFormat = 0;
}  // namespace

void InitializeGIFUnit() {
  if (gInitialized) return;
  gInitialized = true;
  // Pictures of files named *.gif, and clipboard data named "GIF Image", become TGIFImage.
  TPicture::RegisterFileFormat("gif", "GIF Image", TGraphicClass::Of<TGIFImage>());
  gClipboardFormat = RegisterClipboardFormat("GIF Image");
  TPicture::RegisterClipboardFormat(gClipboardFormat, TGraphicClass::Of<TGIFImage>());
  HDC screen = GetDC(nullptr);
  LowColorDisplay = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) < 9;
  ReleaseDC(nullptr, screen);
}

void FinalizeGIFUnit() {
  if (!gInitialized) return;
  gInitialized = false;
  FreeGIFRegistries();
  TPicture::UnregisterGraphicClass(typeid(TGIFImage));
}

TClipboardFormat GIFClipboardFormat() { return gClipboardFormat; }
