// One line of text drawn as coverage masks: the antialiased letters, and the
// letters grown by an outline of a given width. Each stretch of the text goes
// to a font that has its characters (font_lookup.h), is shaped by HarfBuzz
// (ligatures, marks, right-to-left runs) and drawn by FreeType without
// hinting, so glyphs sit at their fractional positions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TTextStyle {
  std::string text;    // UTF-8, one line
  std::string family;  // a fontconfig family or alias; "" is "sans-serif"
  int size = 16;       // the font's pixel size (its em)
  int outline = 0;     // width of the outline around the letters, in pixels; 0 for none
};

// Coverage 0..255 a pixel, rows top to bottom, `width` bytes a row. The line
// box is as tall as the font's ascent plus descent (so lines of one font and
// size are as tall whatever their letters), widened to hold any ink of the
// letters beyond it, plus the outline and one pixel on every side.
struct TTextMask {
  int width = 0;
  int height = 0;
  int baseline = 0;               // row of the baseline from the top
  std::vector<uint8_t> letters;   // the letters alone
  std::vector<uint8_t> outlined;  // the letters and their outline; empty without an outline
  bool Empty() const { return width <= 0 || height <= 0; }
};

// Lines drawn wider than this are cut at its end (no frame is wider).
inline constexpr int kMaxTextWidth = 65535;

// Draws `style`; an empty mask when the text is empty, no font is found or the
// font cannot be read. Not thread-safe: FreeType and fontconfig state is
// created per call but fontconfig's configuration is shared (see
// text_mask_cache.h for the shared, locked form).
TTextMask RenderTextMask(const TTextStyle& style);
