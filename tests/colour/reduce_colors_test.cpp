/*
 * Checks ReduceBitmapColors, which returns a new bitmap for each pair of reduction and dither
 * method. For crKeepTrueColor that bitmap is a 24-bit copy; for the other methods it is an 8-bit
 * bitmap with a 256-entry colour table. Each test builds a picture as a 24-bit bitmap from a list
 * of Rgb values, reduces it, and reads back pixel indices and table entries. Together the tests
 * pin down the size and format of results, exact indices for the fixed palettes, where given and
 * system colours land, the exactness of the optimized palette, refusals and errors, and the order
 * in which Floyd-Steinberg walks its rows.
 */
#include "colour/reduce_colors.h"

#include <gtest/gtest.h>

#include "platform/gif_exception.h"
#include "test_pictures.h"

namespace {

// Builds the pixels as a 24-bit bitmap and reduces it. Method and dither arrive as ints so that
// tests can loop over ordinals and pass values outside the enums. The defaults ask for nearest
// colours, 8 bits and no palette.
std::unique_ptr<TBitmap> Reduce(const std::vector<Rgb>& colors, int width, int height,
                                int method, int dither = dtNearest, int bits = 8,
                                HPALETTE palette = nullptr) {
  auto source = Picture24(width, height, colors);
  return ReduceBitmapColors(source.get(), TReductionMethod(method), TDitherMethod(dither), bits,
                            palette);
}

TEST(ReduceBitmapColors, EveryMethodAndDitherGivesAFullTableOfTheSourceSize) {
  const int width = 13, height = 7;
  const std::vector<Rgb> colors = NaturalColors(width, height);
  // The same three-colour palette is passed on every call, so the crGivenPalette runs have
  // something to map onto.
  OwnedPalette given(std::vector<Rgb>{{255, 0, 0}, {0, 90, 0}, {10, 20, 200}});
  // Walks every pair by ordinal, from crKeepTrueColor through crGivenPalette and from dtNearest
  // through dtBurkes.
  for (int method = crKeepTrueColor; method <= crGivenPalette; ++method)
    for (int dither = dtNearest; dither <= dtBurkes; ++dither) {
      auto result = Reduce(colors, width, height, method, dither, 8, given.handle);
      const std::string what = std::to_string(method) + "/" + std::to_string(dither);
      ASSERT_FALSE(result->GetEmpty()) << what;
      EXPECT_EQ(result->GetWidth(), width) << what;
      EXPECT_EQ(result->GetHeight(), height) << what;
      // crKeepTrueColor keeps 24 bits and has no table or indices to check, so the remaining
      // checks are skipped for it.
      if (method == crKeepTrueColor) {
        EXPECT_EQ(result->PixelFormat(), pf24bit) << what;
        continue;
      }
      EXPECT_EQ(result->PixelFormat(), pf8bit) << what;
      ASSERT_EQ(result->ColorTable().size(), 256u) << what;
      // Every index stands for one of the method's own palette entries.
      const int colorCount[] = {0, 20, 256, 4, 2, 256, 216, 256, 256, 3};
      int highest = 0;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) highest = std::max<int>(highest, IndexAt(*result, x, y));
      EXPECT_LT(highest, colorCount[method]) << what;
    }
  EXPECT_EQ(DeleteObject(given.handle), true);  // the caller's palette is still its own
  // Cleared so that the OwnedPalette destructor does not delete the palette a second time.
  given.handle = nullptr;
}

TEST(ReduceBitmapColors, KeepTrueColorCopiesAnyFormatTo24Bits) {
  // An 8-bit source with a two-entry table. Pixel (1, 1) points at the second entry, and pixel (0,
  // 1) is expected to resolve to the first, black.
  TBitmap source(2, 2, pf8bit);
  source.SetColorTable({PaletteColor(0, 0, 0), PaletteColor(10, 20, 30)});
  static_cast<uint8_t*>(source.ScanLine(1))[1] = 1;
  auto result = ReduceBitmapColors(&source, crKeepTrueColor, dtNearest, 8, nullptr);
  // The source keeps its 8-bit format, since the 24-bit result is a separate bitmap.
  EXPECT_EQ(source.PixelFormat(), pf8bit);
  EXPECT_EQ(result->PixelFormat(), pf24bit);
  EXPECT_EQ(result->Pixel(1, 1), RGB(10, 20, 30));
  EXPECT_EQ(result->Pixel(0, 1), RGB(0, 0, 0));
}

TEST(ReduceBitmapColors, FixedPaletteIndices) {
  struct Case {
    const char* what;
    int method;
    Rgb color;
    int index;
    Rgb tableEntry;
  };
  // Each case reduces one pixel and checks both its index and the table entry at that index.
  // Web-safe indices run red-major over six levels per channel: (0, 51, 255) is levels (0, 1, 5),
  // giving index 0·36 + 1·6 + 5 = 11, and white is 5·36 + 5·6 + 5 = 215. The threshold case places
  // the split between 47, which goes to level 0, and 48, which goes to 51. The grey of pure red,
  // 76, is about 0.299 × 255.
  const Case cases[] = {
      {"grey of red", crGray256, {255, 0, 0}, 76, {76, 76, 76}},
      {"web white", crWebSafe216, {255, 255, 255}, 215, {255, 255, 255}},
      {"web black", crWebSafe216, {0, 0, 0}, 0, {0, 0, 0}},
      {"web threshold", crWebSafe216, {47, 48, 255}, 11, {0, 51, 255}},
      {"four greys", crSystemGray4, {180, 180, 180}, 2, {192, 192, 192}},
      {"system 20 white", crSystem20, {255, 255, 255}, 19, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    auto result = Reduce({c.color}, 1, 1, c.method);
    EXPECT_EQ(IndexAt(*result, 0, 0), c.index) << c.what;
    const TPaletteEntry& entry = result->ColorTable()[c.index];
    EXPECT_EQ((Rgb{entry.peRed, entry.peGreen, entry.peBlue}), c.tableEntry) << c.what;
  }
}

TEST(ReduceBitmapColors, PalettesArriveInTheColourTable) {
  OwnedPalette given(std::vector<Rgb>{{255, 0, 0}, {0, 90, 0}, {10, 20, 200}});
  auto result = Reduce({{250, 5, 5}, {12, 22, 190}}, 2, 1, crGivenPalette, dtNearest, 8,
                       given.handle);
  EXPECT_EQ(IndexAt(*result, 0, 0), 0);
  EXPECT_EQ(IndexAt(*result, 1, 0), 2);
  // Given entries keep their positions in the table, and the remaining slots up to 256 are black.
  const std::vector<TPaletteEntry>& table = result->ColorTable();
  EXPECT_EQ(table[1], PaletteColor(0, 90, 0));
  for (int i = 3; i < 256; ++i) ASSERT_EQ(table[i], PaletteColor(0, 0, 0)) << i;
  EXPECT_EQ(given.Entries().size(), 3u);  // the caller's palette is untouched

  // crOptimizedWithSystem frames its own colours with the 20 static system colours: the first ten
  // sit at indices 0 to 9 and the other ten at 246 to 255.
  auto framed = Reduce({{1, 2, 3}, {10, 200, 30}}, 2, 1, crOptimizedWithSystem);
  const std::vector<TPaletteEntry>& statics = StaticSystemColors();
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(framed->ColorTable()[i], statics[i]) << i;
    EXPECT_EQ(framed->ColorTable()[246 + i], statics[10 + i]) << i;
  }
  // A colour placed between the two frames is held exactly in the table.
  EXPECT_EQ(framed->ColorTable()[IndexAt(*framed, 1, 0)], PaletteColor(10, 200, 30));
}

TEST(ReduceBitmapColors, BlackWhiteSplitsAGreyRampAfter127) {
  std::vector<Rgb> ramp;
  for (int i = 0; i < 256; ++i) ramp.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
  // A 256-pixel ramp in which pixel x is grey x: greys 0 to 127 take index 0, and greys 128 to 255
  // take index 1.
  auto result = Reduce(ramp, 256, 1, crBlackWhite);
  for (int x = 0; x < 256; ++x) ASSERT_EQ(IndexAt(*result, x, 0), x <= 127 ? 0 : 1) << x;
}

TEST(ReduceBitmapColors, OptimizedPaletteHoldsEachDistinctColour) {
  // Eleven colours, (0,0,0) and (0,0,1) in the same 15-bit cell: each pixel
  // comes back as its own colour.
  const std::vector<Rgb> distinct = {{0, 0, 0},     {255, 255, 255}, {200, 10, 10}, {10, 200, 10},
                                     {10, 10, 200}, {90, 90, 90},    {250, 128, 0}, {0, 128, 250},
                                     {33, 66, 99},  {160, 0, 160},   {0, 0, 1}};
  // Checked both undithered and with Floyd-Steinberg, which must not move any pixel off its own
  // colour.
  for (TDitherMethod dither : {dtNearest, dtFloydSteinberg}) {
    auto result = Reduce(distinct, int(distinct.size()), 1, crOptimized, dither, 8);
    const std::vector<TPaletteEntry>& table = result->ColorTable();
    for (size_t x = 0; x < distinct.size(); ++x) {
      const TPaletteEntry& entry = table[IndexAt(*result, int(x), 0)];
      EXPECT_EQ((Rgb{entry.peRed, entry.peGreen, entry.peBlue}), distinct[x]) << x;
    }
  }
}

TEST(ReduceBitmapColors, OptimizedPictureOfAtMost256ColoursComesBackExactly) {
  // 256 colours close together (many share 15-bit cells), scattered over a
  // 64 x 48 picture: every pixel keeps its exact colour, dithered or not.
  TestRandom random(3);
  // Reds lie in 96 to 127 and greens in 0 to 15, so the colours crowd into few cells, while blue
  // takes any value.
  std::vector<Rgb> colours;
  for (int i = 0; i < 256; ++i)
    colours.push_back({uint8_t(96 + random.Byte() % 32), uint8_t(random.Byte() % 16),
                       uint8_t(random.Byte())});
  std::vector<Rgb> pixels;
  // Each pixel picks one of the 256 colours, so the picture never has more than 256 distinct
  // colours.
  for (int i = 0; i < 64 * 48; ++i) pixels.push_back(colours[random.Next() % 256]);
  for (TDitherMethod dither : {dtNearest, dtFloydSteinberg}) {
    auto result = Reduce(pixels, 64, 48, crOptimized, dither, 8);
    const std::vector<TPaletteEntry>& table = result->ColorTable();
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const TPaletteEntry& entry = table[IndexAt(*result, x, y)];
        ASSERT_EQ((Rgb{entry.peRed, entry.peGreen, entry.peBlue}), pixels[size_t(y) * 64 + x])
            << "dither " << int(dither) << " at " << x << "," << y;
      }
  }
}

TEST(ReduceBitmapColors, OptimizedBitsSetTheColourCount) {
  const std::vector<Rgb> colors = NaturalColors(32, 16);
  for (int bits : {1, 4}) {
    auto result = Reduce(colors, 32, 16, crOptimized, dtFloydSteinberg, bits);
    int highest = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x) highest = std::max<int>(highest, IndexAt(*result, x, y));
    // 1 << bits colours: bits 1 allows indices 0 and 1, and bits 4 allows indices 0 to 15.
    EXPECT_LT(highest, 1 << bits) << bits;
  }
}

TEST(ReduceBitmapColors, StopsWithAnEmptyBitmap) {
  struct Case {
    const char* what;
    int method, dither;
  };
  // Three inputs that yield an empty bitmap rather than an exception: crGivenPalette with no
  // palette, dither ordinal 7 past dtBurkes, and method ordinal 10 past crGivenPalette.
  for (const Case& c : {Case{"no given palette", crGivenPalette, dtNearest},
                        Case{"dither ordinal 7", crGray256, 7},
                        Case{"method ordinal 10", 10, dtNearest}}) {
    TBitmap source(4, 4, pfDevice);
    auto result = ReduceBitmapColors(&source, TReductionMethod(c.method), TDitherMethod(c.dither),
                                     8, nullptr);
    // The refusal returns a real, empty bitmap, not a null pointer.
    ASSERT_NE(result, nullptr) << c.what;
    EXPECT_TRUE(result->GetEmpty()) << c.what;
    EXPECT_EQ(source.PixelFormat(), pfDevice) << c.what;  // left as it was
  }
}

TEST(ReduceBitmapColors, Errors) {
  // A 0 × 0 source throws rather than returning an empty bitmap.
  TBitmap empty(0, 0, pf24bit);
  try {
    ReduceBitmapColors(&empty, crGray256, dtNearest, 8, nullptr);
    ADD_FAILURE() << "no error";
  } catch (const GIFException& e) {
    EXPECT_EQ(e.Message(), "Invalid image dimensions");
  }
  // A colour count that no 256-entry table holds is refused, not attempted.
  TBitmap source(2, 2, pf24bit);
  // 0 and -1 lie below the allowed range, while 9 and 40 lie above it.
  for (int bits : {0, 9, -1, 40}) {
    try {
      ReduceBitmapColors(&source, crOptimized, dtNearest, bits, nullptr);
      ADD_FAILURE() << "no error for bits " << bits;
    } catch (const GIFException& e) {
      EXPECT_EQ(e.Message(), "Color bits must be 1 to 8");
    }
  }
}

TEST(ReduceBitmapColors, DiffusionEnginesAgreeWithNearestOnWebSafeColours) {
  const int width = 17, height = 9;
  TestRandom random(11);
  std::vector<Rgb> colors;
  // Every channel is a multiple of 51, one of the six web-safe levels, so each pixel sits exactly
  // on a palette entry and diffusion has nothing to add over nearest.
  for (int i = 0; i < width * height; ++i)
    colors.push_back({uint8_t(random.Next() % 6 * 51), uint8_t(random.Next() % 6 * 51),
                      uint8_t(random.Next() % 6 * 51)});
  auto nearest = Reduce(colors, width, height, crWebSafe216, dtNearest);
  for (int dither = dtFloydSteinberg; dither <= dtBurkes; ++dither) {
    auto result = Reduce(colors, width, height, crWebSafe216, dither);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(IndexAt(*result, x, y), IndexAt(*nearest, x, y)) << dither << " " << x << "," << y;
  }
}

TEST(ReduceBitmapColors, FloydSteinbergSecondRowRunsRightToLeft) {
  // Grey 100 against black and white: the error carried along a row decides
  // where the first white pixel falls, so a mirrored row shows the walk.
  const int width = 8;
  std::vector<Rgb> colors(width * 2, Rgb{100, 100, 100});
  // In row 0 the whites fall at x = 1, 4 and 7, while row 1 alternates starting from x = 0; that
  // row 1 differs from row 0 shows the direction of the walk.
  auto result = Reduce(colors, width, 2, crBlackWhite, dtFloydSteinberg);
  std::vector<int> row0, row1;
  for (int x = 0; x < width; ++x) {
    row0.push_back(IndexAt(*result, x, 0));
    row1.push_back(IndexAt(*result, x, 1));
  }
  EXPECT_EQ(row0, (std::vector<int>{0, 1, 0, 0, 1, 0, 0, 1}));
  EXPECT_EQ(row1, (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0}));
}

}  // namespace
