// The indexed side of "Smaller Size": turns the changed rectangle of a frame,
// reduced to palette indices, into the pixels and colour table of a frame that is
// drawn over what a viewer already shows, and brings the shown picture up to date.
#pragma once

#include <cstdint>
#include <vector>

#include "assembly/frame_differ.h"
#include "platform/pixel_view.h"

// A frame ready to be added: its place on the screen, its indices (rows top to
// bottom, `width` bytes each), its table (0x00RRGGBB) and its transparent index
// (-1 for none). Empty when no pixel needs drawing.
struct TRectFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  std::vector<uint32_t> colours;
  int transparent_index = -1;

  bool Empty() const { return width <= 0 || height <= 0; }
};

// `reduced` is the rectangle at (left, top) of the screen reduced to indices
// (Indexed8 with its palette). A pixel is drawn when `change` marks it changed
// and its reduced colour differs from the shown one; every other pixel becomes
// the transparent index. With no `change` every pixel is drawn (a frame that
// replaces the whole picture). The table keeps only the entries the drawn pixels
// use, in their order, plus one for transparency; when the drawn pixels use all
// 256, the least used entry gives way to its nearest neighbour. The result is
// cropped to the drawn pixels, and `shown` takes their colours.
void MakeRectFrame(TPixelView reduced, int left, int top, const TFrameChange* change,
                   TMutablePixelView shown, TRectFrame& out);
