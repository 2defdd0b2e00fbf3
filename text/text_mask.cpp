/*
 * Draws one line of text into coverage masks by finding font runs, shaping each run with HarfBuzz
 * in a face opened once per font file, and rendering each shaped glyph unhinted at its fractional
 * pen position. Place turns a glyph, and with an outline a stroked copy of it, into a bitmap
 * positioned relative to the pen's start on the baseline. The line box is then sized from the
 * fonts' ascent and descent, the pen's advance and the glyphs' ink, padded for the outline, and
 * Stamp copies every bitmap into it.
 */
#include "text/text_mask.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "text/font_lookup.h"

namespace {

// These deleters let unique_ptr free each FreeType and HarfBuzz object on every early return.
struct LibraryFree {
  void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct FaceFree {
  void operator()(FT_Face f) const { FT_Done_Face(f); }
};
struct StrokerFree {
  void operator()(FT_Stroker s) const { FT_Stroker_Done(s); }
};
struct GlyphFree {
  void operator()(FT_Glyph g) const { FT_Done_Glyph(g); }
};
struct HbFontFree {
  void operator()(hb_font_t* f) const { hb_font_destroy(f); }
};
struct HbBufferFree {
  void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};
using TGlyph = std::unique_ptr<FT_GlyphRec, GlyphFree>;

// One glyph's coverage placed on the line: (x, y) is its top left relative
// to the pen's start on the baseline, y growing downwards.
struct TPlacedBitmap {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;
};

// Renders `glyph` (consumed) at the fractional pen position `pen_x` (26.6)
// into a placed bitmap; false when FreeType cannot.
bool Place(TGlyph glyph, FT_Pos pen_x, FT_Pos pen_y, TPlacedBitmap& out) {
  // Only the fractional part goes to the renderer; the whole pixels are added to x and y below.
  FT_Vector origin{pen_x & 63, pen_y & 63};
  // The glyph is released because FT_Glyph_To_Bitmap replaces the pointer with the bitmap glyph
  // and destroys the outline on success; on failure raw is still the outline and is freed here.
  FT_Glyph raw = glyph.release();
  if (FT_Glyph_To_Bitmap(&raw, FT_RENDER_MODE_NORMAL, &origin, 1) != 0) {
    FT_Done_Glyph(raw);
    return false;
  }
  TGlyph owned(raw);
  const auto* bitmap_glyph = reinterpret_cast<FT_BitmapGlyph>(raw);
  const FT_Bitmap& bitmap = bitmap_glyph->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
  out.x = static_cast<int>(pen_x >> 6) + bitmap_glyph->left;
  // FreeType's y grows upwards and top counts rows above the origin, so with pen_y 0 and top 12
  // the bitmap starts at y = -12.
  out.y = static_cast<int>(-(pen_y >> 6)) - bitmap_glyph->top;
  out.width = static_cast<int>(bitmap.width);
  out.height = static_cast<int>(bitmap.rows);
  out.coverage.resize(size_t(out.width) * out.height);
  for (int row = 0; row < out.height; ++row) {
    // The pitch can exceed the width, so rows are copied one by one.
    const uint8_t* source = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
    std::copy(source, source + out.width, out.coverage.begin() + ptrdiff_t(row) * out.width);
  }
  return true;
}

// Lays `placed` into `mask` (of `width` bytes a row) with its pen start at
// (left, baseline); overlapping glyphs keep the larger coverage.
void Stamp(const TPlacedBitmap& placed, int left, int baseline, int width, int height, std::vector<uint8_t>& mask) {
  for (int row = 0; row < placed.height; ++row) {
    const int y = baseline + placed.y + row;
    // Pixels outside the mask are dropped, so a line cut at kMaxTextWidth loses its end.
    if (y < 0 || y >= height) continue;
    for (int col = 0; col < placed.width; ++col) {
      const int x = left + placed.x + col;
      if (x < 0 || x >= width) continue;
      uint8_t& target = mask[size_t(y) * width + x];
      target = std::max(target, placed.coverage[size_t(row) * placed.width + col]);
    }
  }
}

// A face of the line's fonts, opened once, with its shaping font.
struct TLineFace {
  TFontFile file;
  std::unique_ptr<FT_FaceRec_, FaceFree> face;
  std::unique_ptr<hb_font_t, HbFontFree> shaper;
};

}  // namespace

TTextMask RenderTextMask(const TTextStyle& style) {
  if (style.text.empty() || style.size <= 0) return {};
  const std::vector<TFontRun> runs = FindFontRuns(style.family, style.text);
  if (runs.empty()) return {};

  FT_Library raw_library = nullptr;
  if (FT_Init_FreeType(&raw_library) != 0) return {};
  std::unique_ptr<FT_LibraryRec_, LibraryFree> library(raw_library);

  std::unique_ptr<FT_StrokerRec_, StrokerFree> stroker;
  if (style.outline > 0) {
    FT_Stroker raw_stroker = nullptr;
    if (FT_Stroker_New(library.get(), &raw_stroker) != 0) return {};
    stroker.reset(raw_stroker);
    // The radius is in 26.6, so an outline of 3 pixels is 192.
    FT_Stroker_Set(raw_stroker, FT_Fixed(style.outline) * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND,
                   0);
  }

  // Each run shaped in its own face; each glyph drawn at its place, the
  // letters and (with an outline) the letters grown outwards.
  std::vector<TLineFace> faces;
  std::vector<TPlacedBitmap> letters, outlined;
  FT_Pos pen_x = 0, pen_y = 0, ascent = 0, descent = 0;
  for (const TFontRun& run : runs) {
    // A run that returns to an earlier font reuses its face and shaper.
    auto found = std::find_if(faces.begin(), faces.end(), [&](const TLineFace& f) {
      return f.file.path == run.font.path && f.file.index == run.font.index;
    });
    if (found == faces.end()) {
      FT_Face raw_face = nullptr;
      // A run whose font cannot be opened or sized is skipped: its glyphs are not drawn and the
      // pen does not move for them.
      if (FT_New_Face(library.get(), run.font.path.c_str(), run.font.index, &raw_face) != 0) continue;
      TLineFace opened{run.font, std::unique_ptr<FT_FaceRec_, FaceFree>(raw_face), nullptr};
      if (FT_Set_Pixel_Sizes(raw_face, 0, static_cast<FT_UInt>(style.size)) != 0) continue;
      // The shaper is created after the pixel size is set, so HarfBuzz works at that size; it
      // takes its own reference on the face.
      opened.shaper.reset(hb_ft_font_create_referenced(raw_face));
      hb_ft_font_set_load_flags(opened.shaper.get(), FT_LOAD_NO_HINTING);
      faces.push_back(std::move(opened));
      found = faces.end() - 1;
    }
    FT_Face face = found->face.get();
    // The tallest ascent and deepest descent among the faces used set the line box; the descender
    // is negative, hence the sign.
    ascent = std::max(ascent, face->size->metrics.ascender);
    descent = std::max(descent, -face->size->metrics.descender);

    std::unique_ptr<hb_buffer_t, HbBufferFree> buffer(hb_buffer_create());
    // The whole text goes in with the run as the item, so HarfBuzz sees neighbouring characters as
    // context but shapes only the run's bytes.
    hb_buffer_add_utf8(buffer.get(), style.text.data(), static_cast<int>(style.text.size()),
                       static_cast<unsigned>(run.start), static_cast<int>(run.length));
    hb_buffer_guess_segment_properties(buffer.get());
    hb_shape(found->shaper.get(), buffer.get(), nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
    for (unsigned i = 0; i < count && (pen_x >> 6) < kMaxTextWidth; ++i) {
      // Offsets move only this glyph; the advances, in 26.6 like the pen, move the pen for the
      // next glyph.
      const FT_Pos x = pen_x + positions[i].x_offset, y = pen_y + positions[i].y_offset;
      pen_x += positions[i].x_advance;
      pen_y += positions[i].y_advance;
      // After shaping, codepoint holds the glyph index in this face.
      if (FT_Load_Glyph(face, infos[i].codepoint, FT_LOAD_NO_HINTING) != 0) continue;
      // Glyphs without an outline can be neither stroked nor rendered here; their advance is
      // already counted.
      if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) continue;
      FT_Glyph raw = nullptr;
      if (FT_Get_Glyph(face->glyph, &raw) != 0) continue;
      TGlyph glyph(raw);
      if (stroker) {
        FT_Glyph copy = nullptr;
        // Stroking consumes its glyph, so it works on a copy and the unstroked glyph still draws
        // the letters.
        if (FT_Glyph_Copy(glyph.get(), &copy) != 0) continue;
        // Inside flag 0 keeps the outer border; destroy 1 frees the copy's old outline on success,
        // and on failure the copy is freed here.
        if (FT_Glyph_StrokeBorder(&copy, stroker.get(), 0, 1) != 0) {
          FT_Done_Glyph(copy);
          continue;
        }
        TPlacedBitmap grown;
        if (Place(TGlyph(copy), x, y, grown)) outlined.push_back(std::move(grown));
      }
      TPlacedBitmap placed;
      if (Place(std::move(glyph), x, y, placed)) letters.push_back(std::move(placed));
    }
  }
  if (faces.empty()) return {};

  // The line box: the font's ascent and descent and the pen's run, grown to
  // hold the letters' ink, plus the outline (and a pixel for its antialiased
  // edge) all round.
  int top = -static_cast<int>((ascent + 63) >> 6);
  int bottom = static_cast<int>((descent + 63) >> 6);
  int left = 0;
  int right = static_cast<int>(std::min<FT_Pos>((pen_x + 63) >> 6, kMaxTextWidth));
  for (const TPlacedBitmap& p : letters) {
    // Blank glyphs have no bitmap and must not widen the box.
    if (p.width == 0 || p.height == 0) continue;
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y + p.height);
    left = std::min(left, p.x);
    right = std::max(right, p.x + p.width);
  }
  // The pad is the outline plus one pixel for its antialiased edge: an outline of 3 pads 4 on each
  // side, growing the box by 8 and moving the baseline down 4.
  const int pad = style.outline > 0 ? style.outline + 1 : 0;
  TTextMask mask;
  mask.width = std::min(right - left + 2 * pad, kMaxTextWidth);
  mask.height = bottom - top + 2 * pad;
  mask.baseline = pad - top;
  if (mask.width <= 0 || mask.height <= 0) return {};
  // left is 0 or below, so the pen start moves right by any ink left of it and the leftmost ink
  // lands at column pad.
  const int origin_x = pad - left;
  mask.letters.assign(size_t(mask.width) * mask.height, 0);
  for (const TPlacedBitmap& p : letters) Stamp(p, origin_x, mask.baseline, mask.width, mask.height, mask.letters);
  if (stroker) {
    // The outlined mask starts as the letters, so no pixel in it is less covered than in the
    // letters alone.
    mask.outlined = mask.letters;
    for (const TPlacedBitmap& p : outlined)
      Stamp(p, origin_x, mask.baseline, mask.width, mask.height, mask.outlined);
  }
  return mask;
}
