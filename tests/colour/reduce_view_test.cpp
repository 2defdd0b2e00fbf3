/*
 * Compares ReduceViewColors, which writes indices into a caller's Indexed8 view and fills a
 * TPaletteColours table, against ReduceBitmapColors run on the same pictures. The first test runs
 * each method from crSystem20 to crGivenPalette with each dither method, and expects equal tables,
 * equal rows and a source left byte for byte as it was. The second lists the inputs the view
 * reduction declines with false and the bit count it throws on. The third switches the AVX2
 * kernels off and on through SetAvx2 and expects the same indices and table either way.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "colour/reduce_colors.h"
#include "colour/vector_width.h"
#include "tests/colour/test_pictures.h"

namespace {

// The view reduction gives the bitmap reduction's indices and colour table,
// and leaves its source as it was.
TEST(ReduceViewColors, SameIndicesAndTableAsTheBitmapReduction) {
  // A natural picture, and one with text beside it that Floyd-Steinberg
  // leaves undithered.
  const int width = 37, height = 23;
  // The same four colours serve as a palette handle for the bitmap reduction and, through
  // Colours(), as a table for the view reduction.
  OwnedPalette given(std::vector<Rgb>{{0, 0, 0}, {255, 0, 0}, {0, 128, 255}, {250, 250, 250}});
  for (const std::vector<Rgb>& colors :
       {NaturalColors(width, height), ScreenBesideVideo(width, height, Rgb{200, 201, 203})})
  for (int method = crSystem20; method <= crGivenPalette; ++method) {
    for (int dither = dtNearest; dither <= dtBurkes; ++dither) {
      const auto m = static_cast<TReductionMethod>(method);
      const auto d = static_cast<TDitherMethod>(dither);
      // Each reduction gets a fresh bitmap, so neither run sees anything the other did to its
      // source.
      auto bitmap = Picture24(width, height, colors);
      const std::unique_ptr<TBitmap> expected = ReduceBitmapColors(bitmap.get(), m, d, 8, given.handle);

      auto source = Picture24(width, height, colors);
      const TPixelView view = source->View();
      // A byte copy of the whole source, stride times height, used afterwards to show the
      // reduction wrote nothing into it.
      std::vector<uint8_t> before(static_cast<const uint8_t*>(view.pixels),
                                  static_cast<const uint8_t*>(view.pixels) + view.stride * height);
      std::vector<uint8_t> indices(size_t(width) * height);
      TPaletteColours table;
      const TPaletteColours given_colours = given.Colours();
      ASSERT_TRUE(ReduceViewColors(view, m, d, 8, &given_colours,
                                   {TPixelLayout::Indexed8, width, height, width, indices.data()}, table));
      EXPECT_EQ(std::memcmp(before.data(), view.pixels, before.size()), 0) << "the source changed";

      const std::vector<TPaletteEntry>& expected_table = expected->ColorTable();
      ASSERT_EQ(expected_table.size(), 256u);
      for (int k = 0; k < 256; ++k) {
        const TPaletteEntry want = expected_table[k];
        // The view table holds only Count entries, while the bitmap table is padded to 256;
        // entries past Count are compared against a zero-filled entry.
        const TPaletteEntry got = k < table.Count ? table.Entries[k] : TPaletteEntry{};
        EXPECT_TRUE(want.peRed == got.peRed && want.peGreen == got.peGreen && want.peBlue == got.peBlue)
            << "method " << method << " dither " << dither << " entry " << k;
      }
      int differences = 0;
      for (int y = 0; y < height; ++y) {
        const auto* row = static_cast<const uint8_t*>(expected->ScanLine(y));
        // Each differing row adds one, however many pixels differ within it.
        differences += std::memcmp(row, indices.data() + size_t(y) * width, size_t(width)) != 0;
      }
      EXPECT_EQ(differences, 0) << "method " << method << " dither " << dither;
    }
  }
}

TEST(ReduceViewColors, RefusesWhatTheBitmapReductionLeavesEmpty) {
  auto source = Picture24(4, 4, NaturalColors(4, 4));
  std::vector<uint8_t> indices(16);
  const TMutablePixelView out{TPixelLayout::Indexed8, 4, 4, 4, indices.data()};
  TPaletteColours table;
  const TPaletteColours empty;
  // crKeepTrueColor has no indexed output, so the view reduction declines it.
  EXPECT_FALSE(ReduceViewColors(source->View(), crKeepTrueColor, dtNearest, 8, nullptr, out, table));
  EXPECT_FALSE(ReduceViewColors(source->View(), crGivenPalette, dtNearest, 8, nullptr, out, table));
  // For crGivenPalette, an empty colour table counts the same as no table.
  EXPECT_FALSE(ReduceViewColors(source->View(), crGivenPalette, dtNearest, 8, &empty, out, table));
  EXPECT_FALSE(ReduceViewColors(source->View(), crGray256, static_cast<TDitherMethod>(7), 8, nullptr, out, table));
  // Output and source must agree in width as well as in height.
  EXPECT_FALSE(ReduceViewColors(source->View(), crGray256, dtNearest, 8, nullptr,
                                {TPixelLayout::Indexed8, 3, 4, 4, indices.data()}, table));  // another size
  // Nine bits throws instead of returning false, matching the bitmap reduction's error for bits
  // outside 1 to 8.
  EXPECT_ANY_THROW(ReduceViewColors(source->View(), crOptimized, dtNearest, 9, nullptr, out, table));
}

// The kernels' AVX2 copies and their baseline copies give the same table
// and the same indices: the reduction as a whole, with the screen-area scan
// and the nearest-entry search it runs, on pictures of widths that leave
// partial blocks and vectors.
TEST(ReduceViewColors, SameResultWithAndWithoutAvx2) {
  struct Case {
    const char* name;
    int width, height;
    std::vector<Rgb> colors;
  };
  const Case cases[] = {
      {"natural", 61, 29, NaturalColors(61, 29, 7)},
      {"screen beside video", 90, 33, ScreenBesideVideo(90, 33, Rgb{200, 201, 203}, 3)},
      {"text", 17, 40, TextOn(17, 40, Rgb{240, 240, 240})},
  };
  for (const Case& c : cases)
    for (const TDitherMethod dither : {dtFloydSteinberg, dtNearest}) {
      SCOPED_TRACE(std::string(c.name) + (dither == dtNearest ? ", nearest" : ", Floyd-Steinberg"));
      auto source = Picture24(c.width, c.height, c.colors);
      // Indexed by the avx2 flag: slot 0 holds the baseline run and slot 1 the AVX2 run.
      std::vector<uint8_t> indices[2];
      TPaletteColours tables[2];
      for (const bool avx2 : {false, true}) {
        // SetAvx2 returns the previous setting, which is restored after each run so the choice
        // does not carry into later tests.
        const bool was = SetAvx2(avx2);
        indices[avx2].assign(size_t(c.width) * c.height, 0);
        ASSERT_TRUE(ReduceViewColors(source->View(), crOptimized, dither, 8, nullptr,
                                     {TPixelLayout::Indexed8, c.width, c.height, c.width, indices[avx2].data()},
                                     tables[avx2], nullptr, 255));
        SetAvx2(was);
      }
      EXPECT_EQ(indices[0], indices[1]);
      // Counts must match first, because only the first Count entries are compared byte for byte.
      ASSERT_EQ(tables[0].Count, tables[1].Count);
      EXPECT_EQ(std::memcmp(tables[0].Entries.data(), tables[1].Entries.data(),
                            sizeof(TPaletteEntry) * size_t(tables[0].Count)),
                0);
    }
}

}  // namespace
