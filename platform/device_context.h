// The inside of a device context handle: what is selected into it and its
// drawing state. Used by the blit functions and the canvas; not for callers.
#pragma once

#include "platform/gdi.h"
#include "platform/types.h"

class TBitmap;

namespace platform_detail {
struct DeviceContext : GdiObject {
  bool is_screen = false;
  // The bitmap the context draws on (memory contexts), not owned.
  TBitmap* target = nullptr;
  HPALETTE palette = nullptr;
  TColor text_color = 0x000000;
  TColor background_color = 0xFFFFFF;
  int stretch_mode = 1;  // BLACKONWHITE
};
}  // namespace platform_detail
