// A caption drawn on the frames of the animation: one line of text in a real
// font (found by fontconfig, shaped by HarfBuzz, drawn antialiased by
// FreeType), outlined in a contrasting colour so it reads on any picture, on
// every frame or on a stretch of them. The window, the command line and the
// tests draw it through here, so they draw the same pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/pixel_view.h"

class TBitmap;

inline constexpr int kMinCaptionSize = 8;
inline constexpr int kMaxCaptionSize = 160;
inline constexpr int kDefaultCaptionSize = 16;
inline constexpr int kMaxCaptionOutline = 16;
// The outline grows with the size: a sixteenth of it, at least one pixel.
inline constexpr int kAutoCaptionOutline = -1;

struct TCaptionOptions {
  std::string text;            // UTF-8, one line
  std::string family;          // a font family or alias ("DejaVu Serif", "monospace"); "" for sans-serif
  int size = kDefaultCaptionSize;  // the font's size in pixels, kMinCaptionSize..kMaxCaptionSize
  uint32_t colour = 0xFFFFFF;  // 0xRRGGBB
  int outline = kAutoCaptionOutline;     // pixels, 0..kMaxCaptionOutline (0: none), or automatic
  std::optional<uint32_t> outline_colour;  // 0xRRGGBB; none: black for light text, white for dark
  bool top = false;            // along the top edge rather than the bottom
  int first_frame = 1;         // the first list item (from 1) that shows it
  int last_frame = 0;          // the last one; 0 for the end of the list
};

// Whether the caption shows on list item `item` (counted from 0).
bool CaptionOnItem(const TCaptionOptions& caption, int item);

// `caption` as list item `item` (from 0) shows it: without text off its stretch.
TCaptionOptions CaptionOfItem(const TCaptionOptions& caption, int item);

// The outline width `caption` is drawn with, in pixels.
int CaptionOutline(const TCaptionOptions& caption);

// Width and height in pixels of `caption` drawn at its size, outline included.
struct TCaptionSize {
  int width = 0;
  int height = 0;
};
TCaptionSize MeasureCaption(const TCaptionOptions& caption);

// Draws `caption` centred along the top or bottom edge of a Bgr24 or Bgrx32
// view, blended by the letters' coverage; text that does not fit is clipped at
// the edges. Other layouts, an empty text and a text no font can draw are left
// alone. The line is drawn once and kept (text/text_mask_cache.h), so later
// frames only blend it; thread-safe.
void DrawCaption(const TMutablePixelView& view, const TCaptionOptions& caption);

// The same on a 24- or 32-bit bitmap.
void DrawCaption(TBitmap& picture, const TCaptionOptions& caption);
