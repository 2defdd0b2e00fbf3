/*
 * Draws a line of text with FreeType alone, placing each glyph at the pen's fractional position on
 * an oversized canvas and moving the pen by the glyph's unhinted linear advance. InkOf then crops
 * any coverage grid to the box around its nonzero pixels, so canvas margins drop out and two
 * drawings compare pixel for pixel.
 */
#include "tests/text/freetype_reference.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <stdexcept>

namespace {

// The code points of UTF-8 text (valid text only: the tests make it).
std::vector<char32_t> CodePoints(const std::string& text) {
  std::vector<char32_t> points;
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length: below 0x80 one byte, below 0xE0 two, below 0xF0
    // three, else four.
    const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    // Keeps the lead byte's payload bits, then adds six bits per continuation byte; for bytes 0xC3
    // 0xA9, 0xC3 & 0x1F = 0x03, and 0x03 << 6 | 0x29 = 0xE9.
    char32_t c = length == 1 ? byte : byte & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    points.push_back(c);
    i += length;
  }
  return points;
}

}  // namespace

TReferenceLine InkOf(const std::vector<int>& coverage, int width, int height) {
  // The bounds start inverted, so the first inked pixel sets all four.
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (coverage[size_t(y) * width + x] > 0) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  TReferenceLine ink;
  // With no pixel above zero, right stays -1 and the result is 0 x 0 with no coverage.
  if (right < 0) return ink;
  ink.width = right - left + 1;
  ink.height = bottom - top + 1;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) ink.coverage.push_back(coverage[size_t(y) * width + x]);
  return ink;
}

TReferenceLine FreeTypeReference(const TFontFile& font, const std::string& text, int size) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType did not start");
  if (FT_New_Face(library, font.path.c_str(), font.index, &face) != 0) {
    FT_Done_FreeType(library);
    throw std::runtime_error("FreeType cannot read " + font.path);
  }
  FT_Set_Pixel_Sizes(face, 0, size);
  // A canvas with room on all sides; the baseline at 2 sizes from the top.
  const std::vector<char32_t> points = CodePoints(text);
  const int width = int(points.size() + 4) * size * 2, height = size * 4, baseline = size * 2;
  std::vector<int> canvas(size_t(width) * height, 0);
  FT_Pos pen = FT_Pos(size) * 64;
  for (const char32_t c : points) {
    FT_Load_Char(face, c, FT_LOAD_NO_HINTING);
    // Only the fractional 26.6 part shifts the outline; the whole pixels go into x0 below.
    FT_Outline_Translate(&face->glyph->outline, pen & 63, 0);
    FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    const int x0 = int(pen >> 6) + face->glyph->bitmap_left, y0 = baseline - face->glyph->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row)
      for (unsigned col = 0; col < bitmap.width; ++col) {
        int& target = canvas[size_t(y0 + row) * width + x0 + col];
        // Overlapping glyphs keep the larger coverage, as in the mask under test.
        target = std::max<int>(target, bitmap.buffer[row * bitmap.pitch + col]);
      }
    // For example, 10.5 pixels is 688128 in 16.16; adding 512 and shifting by 10 gives 672, which
    // is 10.5 * 64.
    pen += (face->glyph->linearHoriAdvance + 512) >> 10;  // 16.16 to 26.6, rounded
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return InkOf(canvas, width, height);
}
