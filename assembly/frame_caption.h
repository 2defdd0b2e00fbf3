// A caption drawn on every frame of the animation: one line of text in a small
// built-in bitmap font, scaled up by whole pixels and outlined in a contrasting
// colour so it reads on any picture. The font is part of the program, so the
// window, the command line and the tests draw the same pixels with no font
// files and no text library below the window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pixel_view.h"

class TBitmap;

inline constexpr int kMinCaptionSize = 8;
inline constexpr int kMaxCaptionSize = 160;
inline constexpr int kDefaultCaptionSize = 16;

struct TCaptionOptions {
  std::string text;            // UTF-8; a character the font lacks draws as '?'
  int size = kDefaultCaptionSize;  // height of the line in pixels, kMinCaptionSize..kMaxCaptionSize
  uint32_t colour = 0xFFFFFF;  // 0xRRGGBB
  bool top = false;            // along the top edge rather than the bottom
};

// Width and height in pixels of `caption` drawn at its size, outline included.
struct TCaptionSize {
  int width = 0;
  int height = 0;
};
TCaptionSize MeasureCaption(const TCaptionOptions& caption);

// Draws `caption` centred along the top or bottom edge of a Bgr24 or Bgrx32
// view; text that does not fit is clipped at the edges. Other layouts and an
// empty text are left alone. Allocation-free.
void DrawCaption(const TMutablePixelView& view, const TCaptionOptions& caption);

// The same on a 24- or 32-bit bitmap.
void DrawCaption(TBitmap& picture, const TCaptionOptions& caption);
