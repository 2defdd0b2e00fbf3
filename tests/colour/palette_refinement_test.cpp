#include "colour/palette_refinement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "colour/reduce_colors.h"
#include "test_pictures.h"

namespace {

uint32_t Colour(uint8_t r, uint8_t g, uint8_t b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | b; }

TEST(RefinePalette, MovesEntriesToTheirMeansAndReseedsEmptyOnes) {
  struct Case {
    const char* what;
    std::vector<TWeightedColour> colours;
    std::vector<uint32_t> seed;
    int first, count;
    std::vector<uint32_t> refined;
  };
  const Case cases[] = {
      // Both seeds black: the second gets nothing and is reseeded at the
      // colour that costs most; then the first settles on the greys' mean
      // (42 / 4 = 10.5 rounds to 11).
      {"two clusters",
       {{Colour(10, 10, 10), 3}, {Colour(12, 12, 12), 1}, {Colour(200, 0, 0), 2}},
       {0, 0}, 0, 2,
       {Colour(11, 11, 11), Colour(200, 0, 0)}},
      // A fixed entry keeps its colour and still takes the colours nearest
      // to it, so the movable entry serves only the rest.
      {"fixed entries stay",
       {{Colour(5, 5, 5), 10}, {Colour(100, 100, 100), 1}},
       {Colour(0, 0, 0), Colour(90, 90, 90)}, 1, 1,
       {Colour(0, 0, 0), Colour(100, 100, 100)}},
      // Fewer colours than entries: every colour gets an entry of its own
      // (the first entry keeps the mean of all that it took in the first
      // pass, and then serves nothing).
      {"few colours",
       {{Colour(1, 2, 3), 1}, {Colour(200, 100, 50), 7}, {Colour(9, 9, 250), 2}},
       {0, 0, 0, 0}, 0, 4,
       {Colour(142, 72, 85), Colour(200, 100, 50), Colour(9, 9, 250), Colour(1, 2, 3)}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> palette = c.seed;
    RefinePalette(palette.data(), int32_t(palette.size()), c.first, c.count, c.colours);
    EXPECT_EQ(palette, c.refined) << c.what;
  }
}

TEST(RefinePalette, SampleCountsEveryColourOfASmallPicture) {
  const uint8_t row[] = {1, 2, 3, 1, 2, 3, 9, 9, 9, 1, 2, 3};  // blue, green, red
  TColourSample sample(8, 100);
  sample.AddRow(row, 4);
  sample.AddRow(row, 4);
  const std::vector<TWeightedColour> histogram = sample.Histogram();
  ASSERT_EQ(histogram.size(), 2u);
  EXPECT_EQ(histogram[0].Colour, Colour(3, 2, 1));
  EXPECT_EQ(histogram[0].Weight, 6u);
  EXPECT_EQ(histogram[1].Colour, Colour(9, 9, 9));
  EXPECT_EQ(histogram[1].Weight, 2u);
}

double Psnr(TBitmap& result, const std::vector<Rgb>& source, int width, int height) {
  const std::vector<TPaletteEntry>& table = result.ColorTable();
  double sum = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const TPaletteEntry& e = table[IndexAt(result, x, y)];
      const Rgb& s = source[size_t(y) * width + x];
      const double dr = s[0] - e.peRed, dg = s[1] - e.peGreen, db = s[2] - e.peBlue;
      sum += dr * dr + dg * dg + db * db;
    }
  return 10 * std::log10(255.0 * 255.0 / (sum / (3.0 * width * height)));
}

TEST(ReduceBitmapColors, OptimizedPaletteIsFaithfulAndTheSameEveryTime) {
  // A picture of gradients and noise with far more than 256 colours.
  const int width = 160, height = 120;
  const std::vector<Rgb> colours = NaturalColors(width, height, 5);
  struct Case {
    TDitherMethod dither;
    double floor;  // dB
  };
  for (const Case& c : {Case{dtNearest, 33.0}, Case{dtFloydSteinberg, 31.5}}) {
    auto first = Picture24(width, height, colours);
    auto second = Picture24(width, height, colours);
    auto a = ReduceBitmapColors(first.get(), crOptimized, c.dither, 8, nullptr);
    auto b = ReduceBitmapColors(second.get(), crOptimized, c.dither, 8, nullptr);
    EXPECT_EQ(a->ColorTable(), b->ColorTable()) << int(c.dither);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) ASSERT_EQ(IndexAt(*a, x, y), IndexAt(*b, x, y));
    const double psnr = Psnr(*a, colours, width, height);
    EXPECT_GE(psnr, c.floor) << int(c.dither);
  }
}

}  // namespace
