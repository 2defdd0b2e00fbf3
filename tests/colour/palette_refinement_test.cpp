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

TEST(RefinePalette, SampleWeighsEachColourByHowSmoothItsSurroundingsAre) {
  // Two equal rows A A B A (blue, green, red), B at most 8 levels from A:
  // a pixel equal to its left, right and upper neighbours counts 33, one
  // beside B (a step of 8, half of 16) counts 17. A: 33 + 17 + 17 twice.
  const uint8_t row[] = {1, 2, 3, 1, 2, 3, 9, 9, 9, 1, 2, 3};
  TColourSample sample(8, 100);
  sample.AddRow(row, nullptr, 4);
  sample.AddRow(row, row, 4);
  const std::vector<TWeightedColour> histogram = sample.Histogram();
  ASSERT_EQ(histogram.size(), 2u);
  EXPECT_EQ(histogram[0].Colour, Colour(3, 2, 1));
  EXPECT_EQ(histogram[0].Weight, 134u);
  EXPECT_EQ(histogram[1].Colour, Colour(9, 9, 9));
  EXPECT_EQ(histogram[1].Weight, 34u);

  // Beside a step of 16 levels or more a pixel counts once.
  const uint8_t edge[] = {0, 0, 0, 200, 200, 200};
  TColourSample sharp(2, 100);
  sharp.AddRow(edge, nullptr, 2);
  const std::vector<TWeightedColour> counted = sharp.Histogram();
  ASSERT_EQ(counted.size(), 2u);
  EXPECT_EQ(counted[0].Weight, 1u);
  EXPECT_EQ(counted[1].Weight, 1u);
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

TEST(ReduceBitmapColors, SmoothAreasKeepTheirShadesBesideFineDetail) {
  // Left half a slow grey ramp, right half colour noise: counted plainly, the
  // noise's spread takes more of 16 entries and the ramp reads 30.3 dB; with
  // smooth pixels weighing more, 31.6 dB.
  const int width = 128, height = 64;
  TestRandom random(3);
  std::vector<Rgb> colours;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t grey = uint8_t(x * 4);
      auto noisy = [&] { return uint8_t(80 + random.Next() % 96); };
      colours.push_back(x < width / 2 ? Rgb{grey, grey, grey} : Rgb{noisy(), noisy(), noisy()});
    }
  auto picture = Picture24(width, height, colours);
  auto reduced = ReduceBitmapColors(picture.get(), crOptimized, dtNearest, 4, nullptr);
  const std::vector<TPaletteEntry>& table = reduced->ColorTable();
  double sum = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width / 2; ++x) {
      const TPaletteEntry& e = table[IndexAt(*reduced, x, y)];
      const double d = double(x * 4) - e.peGreen;
      sum += d * d;
    }
  const double psnr = 10 * std::log10(255.0 * 255.0 / (sum / (width / 2.0 * height)));
  EXPECT_GE(psnr, 31.0);
}

TEST(ReduceBitmapColors, SmoothGradientsGetTheFullRefinement) {
  // Three slow ramps crossing, every colour different: Lloyd passes creep
  // on such pictures. Stopping once a pass gained under 1/500 left the table
  // at 35.35 dB; going on while passes gain 1/2000 reaches 35.48.
  const int width = 240, height = 120;
  std::vector<Rgb> colours;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      colours.push_back(Rgb{uint8_t(x + 8), uint8_t(2 * y + 8), uint8_t((x + 2 * y) / 2)});
  auto picture = Picture24(width, height, colours);
  auto reduced = ReduceBitmapColors(picture.get(), crOptimized, dtNearest, 8, nullptr);
  const double psnr = Psnr(*reduced, colours, width, height);
  EXPECT_GE(psnr, 35.42);
}

}  // namespace
