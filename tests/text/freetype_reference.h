// A line of text drawn by FreeType alone: each character's glyph loaded by
// its code, unhinted, rendered antialiased at the pen's fractional place, the
// pen moved on by the glyph's own advance. No shaping, so it serves for texts
// without kerning pairs or marks.
#pragma once

#include <string>
#include <vector>

#include "text/font_lookup.h"

struct TReferenceLine {
  int width = 0;
  int height = 0;
  std::vector<int> coverage;  // 0..255, rows top to bottom; only the ink's bounding box
};

// `text` (UTF-8) in `font` at `size` pixels, cut to the bounding box of its
// ink.
TReferenceLine FreeTypeReference(const TFontFile& font, const std::string& text, int size);

// The ink's bounding box of a coverage grid of `width` x `height`.
TReferenceLine InkOf(const std::vector<int>& coverage, int width, int height);
