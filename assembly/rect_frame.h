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
struct TRectFrame : TScreenRect {
  std::vector<uint8_t> pixels;
  std::vector<uint32_t> colours;
  int transparent_index = -1;
};

// What a pixel may show instead of its reduced colour. A changed pixel may be
// left to the canvas when the colour shown there is no farther from the pixel's
// own colour in `source` (Bgr24, the screen's size) than its reduced colour is,
// plus `slack`; a drawn pixel may take another colour of the frame's table under
// the same rule with `palette_slack` (distances in RGB, Euclidean). Either choice
// raises a pixel's error by at most its slack and often lowers it. A pixel its
// table renders exactly gets no slack, so lossless pictures stay lossless.
struct TSkipRule {
  TPixelView source;
  double slack = 0;
  double palette_slack = 0;
};

// Whether `other` may stand in for `reduced` at a pixel of colour `own` (all
// 0x00RRGGBB) with the given slack.
bool MaySkip(uint32_t other, uint32_t reduced, uint32_t own, double slack);

// `reduced` is the rectangle at (left, top) of the screen reduced to indices
// (Indexed8 with its palette). A pixel is drawn when `change` marks it changed
// and its reduced colour differs from the shown one; every other pixel becomes
// the transparent index. With no `change` every pixel is drawn (a frame that
// replaces the whole picture). With a `skip` rule the pixels it allows (and a
// changed pixel whose reduced colour is the shown one) may take the transparent
// index or a nearby colour of the table instead, whichever lets the frame's LZW
// strings run longer (ChooseLzwIndices). The table keeps only the entries the
// drawn pixels use, in their order, plus one for transparency; when the drawn
// pixels use all 256, the least used entry gives way to its nearest neighbour
// if some pixel must be transparent. The result is cropped to the pixels that
// must be drawn, and `shown` takes the colours drawn. A pixel left showing an
// older colour although `change` marked it is unmarked there, so that `change`
// ends up marking the pixels that now show this frame's colours.
void MakeRectFrame(TPixelView reduced, int left, int top, TFrameChange* change,
                   TMutablePixelView shown, TRectFrame& out, const TSkipRule* skip = nullptr);
