// Finding a font: the family asked for, and a face that holds the text's
// characters when the family's own does not.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "text/font_lookup.h"

namespace {

// Whether the face in `font` has a glyph for every character listed.
bool Covers(const TFontFile& font, const std::u32string& characters) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  bool all = FT_New_Face(library, font.path.c_str(), font.index, &face) == 0;
  for (const char32_t c : characters) all = all && FT_Get_Char_Index(face, c) != 0;
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return all;
}

TEST(FontLookup, FindsAFaceThatDrawsTheText) {
  struct Case {
    const char* family;
    const char* text;
    std::u32string characters;
    const char* file_part;  // part of the chosen file's name; "" for any
  } cases[] = {
      {"DejaVu Sans", "Caf\xC3\xA9", U"Caf\u00E9", "DejaVuSans.ttf"},
      {"DejaVu Serif", "\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C", U"\u0416\u0438\u0437\u043D\u044C", "DejaVuSerif"},
      {"", "Hello", U"Hello", ""},
      {"No Such Family At All", "Hello", U"Hello", ""},
      // DejaVu has no ideographs: another installed face must draw them.
      {"DejaVu Sans", "\xE6\x97\xA5\xE6\x9C\xAC", U"\u65E5\u672C", ""},
  };
  for (const Case& c : cases) {
    const TFontFile font = FindFontFile(c.family, c.text);
    ASSERT_FALSE(font.path.empty()) << c.family;
    EXPECT_NE(font.path.find(c.file_part), std::string::npos) << c.family << ": " << font.path;
    EXPECT_TRUE(Covers(font, c.characters)) << c.family << ": " << font.path;
  }
}

TEST(FontLookup, MixedScriptsAreCutIntoRunsOfFontsThatHaveThem) {
  // "Hi 日本 ok": the ideographs (and the blank after them) from a face that
  // has them, the Latin from DejaVu.
  const std::string text = "Hi \xE6\x97\xA5\xE6\x9C\xAC ok";
  const std::vector<TFontRun> runs = FindFontRuns("DejaVu Sans", text);
  ASSERT_EQ(runs.size(), 3u);
  const size_t starts[] = {0, 3, 10}, lengths[] = {3, 7, 2};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(runs[i].start, starts[i]) << i;
    EXPECT_EQ(runs[i].length, lengths[i]) << i;
  }
  EXPECT_NE(runs[0].font.path.find("DejaVuSans.ttf"), std::string::npos) << runs[0].font.path;
  EXPECT_EQ(runs[2].font.path, runs[0].font.path);
  EXPECT_TRUE(Covers(runs[1].font, U"\u65E5\u672C")) << runs[1].font.path;
  // Bytes that are not UTF-8 stay in a run and end nowhere past the text.
  const std::string broken("A\xFF\xE6\x97", 4);
  size_t covered = 0;
  for (const TFontRun& run : FindFontRuns("", broken)) covered += run.length;
  EXPECT_EQ(covered, broken.size());
}

}  // namespace
