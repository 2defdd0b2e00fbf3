// Unit start-up and shutdown of the GIF library.
#include "gif/gif_image.h"
#include "gif/gif_registries.h"
#include "platform/gdi.h"

namespace {
bool gInitialized = false;
TClipboardFormat gClipboardFormat = 0;
}  // namespace

void InitializeGIFUnit() {
  if (gInitialized) return;
  gInitialized = true;
  HDC screen = GetDC(nullptr);
  LowColorDisplay = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) < 9;
  ReleaseDC(nullptr, screen);
}

void FinalizeGIFUnit() {
  if (!gInitialized) return;
  gInitialized = false;
  FreeGIFRegistries();
}

TClipboardFormat GIFClipboardFormat() { return gClipboardFormat; }
