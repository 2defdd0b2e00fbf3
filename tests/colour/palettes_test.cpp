/*
 * Tests the palette builders: the entry counts, sampled colours and flags of the fixed palettes,
 * and a TPaletteColours round trip through a palette handle with its flags and count intact. It
 * also checks that the halftone palette matches HalftoneColors, and that BuildOptimalPalette
 * places octree colours first, or between the two halves of the static system colours.
 */
#include "colour/palettes.h"

#include <gtest/gtest.h>

#include "colour/dib.h"
#include "test_pictures.h"

namespace {

// Builds an entry with PaletteColor and then overrides peFlags, so each case can state the flags
// it expects.
TPaletteEntry Flagged(uint8_t r, uint8_t g, uint8_t b, uint8_t flags) {
  TPaletteEntry e = PaletteColor(r, g, b);
  e.peFlags = flags;
  return e;
}

TEST(FixedPalettes, EntriesAndFlags) {
  struct Case {
    const char* name;
    HPALETTE (*make)();
    size_t count;
    std::vector<std::pair<size_t, TPaletteEntry>> samples;
  };
  // The sampled grey entries carry flag 4 and the web entries carry 0. The web samples step blue
  // at index 1, green every 6 and red every 36, in levels of 51.
  const Case cases[] = {
      {"grey", MakeGrayPalette, 256,
       {{0, Flagged(0, 0, 0, 4)}, {76, Flagged(76, 76, 76, 4)}, {255, Flagged(255, 255, 255, 4)}}},
      {"black and white", MakeBlackWhitePalette, 2,
       {{0, Flagged(0, 0, 0, 4)}, {1, Flagged(255, 255, 255, 4)}}},
      {"four greys", MakeSystemGray4Palette, 4,
       {{0, Flagged(0, 0, 0, 4)}, {1, Flagged(128, 128, 128, 4)}, {2, Flagged(192, 192, 192, 4)},
        {3, Flagged(255, 255, 255, 4)}}},
      {"web", MakeWebPalette, 216,
       {{0, Flagged(0, 0, 0, 0)}, {1, Flagged(0, 0, 51, 0)}, {6, Flagged(0, 51, 0, 0)},
        {36, Flagged(51, 0, 0, 0)}, {215, Flagged(255, 255, 255, 0)}}},
  };
  for (const Case& c : cases) {
    OwnedPalette palette(c.make());
    const std::vector<TPaletteEntry> entries = palette.Entries();
    ASSERT_EQ(entries.size(), c.count) << c.name;
    for (const auto& [index, entry] : c.samples) EXPECT_EQ(entries[index], entry) << c.name << " " << index;
  }
}

TEST(PaletteColours, CrossTheHandleEdgeWithTheirFlagsAndCount) {
  TPaletteColours colours;
  colours.Entries[0] = Flagged(1, 2, 3, PC_NOCOLLAPSE);
  colours.Entries[1] = Flagged(250, 251, 252, 0);
  colours.Count = 2;
  OwnedPalette palette(CreatePaletteOf(colours));
  EXPECT_EQ(palette.Entries(), (std::vector<TPaletteEntry>{colours.Entries[0], colours.Entries[1]}));
  const TPaletteColours back = ColoursOf(palette.handle);
  EXPECT_EQ(back.Count, 2);
  EXPECT_TRUE(back.Entries == colours.Entries);
  // An empty colour set gives a null handle instead of a palette.
  EXPECT_EQ(CreatePaletteOf(TPaletteColours{}), nullptr);  // no colours, no handle
}

TEST(FixedPalettes, HalftoneIsThePlatformHalftonePalette) {
  OwnedPalette palette(MakeSystemHalftonePalette());
  EXPECT_EQ(palette.Entries(), HalftoneColors());
}

TEST(OptimalPalette, DeclaresEveryEntryWithTheLeafColoursFirst) {
  auto bitmap = Picture24(3, 1, {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}});
  // Sixteen entries are declared although only three colours exist. Those three come first, in
  // octree child order: blue, green, red.
  OwnedPalette palette(BuildOptimalPalette(bitmap.get(), 16, 8, false));
  const std::vector<TPaletteEntry> entries = palette.Entries();
  ASSERT_EQ(entries.size(), 16u);
  EXPECT_EQ(entries[0], PaletteColor(0, 0, 255));
  EXPECT_EQ(entries[1], PaletteColor(0, 255, 0));
  EXPECT_EQ(entries[2], PaletteColor(255, 0, 0));
}

TEST(OptimalPalette, SystemColoursFrameTheOctreeColours) {
  // The bitmap's own pixel format must survive the call.
  auto bitmap = std::make_unique<TBitmap>(4, 4, pf32bit);  // read through a 24-bit copy
  bitmap->SetPixel(1, 1, RGB(10, 200, 30));
  OwnedPalette palette(BuildOptimalPalette(bitmap.get(), 256, 8, true));
  EXPECT_EQ(bitmap->PixelFormat(), pf32bit);
  const std::vector<TPaletteEntry> entries = palette.Entries();
  ASSERT_EQ(entries.size(), 256u);
  const std::vector<TPaletteEntry>& statics = StaticSystemColors();
  // The first ten static colours open the palette and the last ten fill entries 246 to 255. The
  // octree colours start at 10: black for the unset pixels, then the one set pixel.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(entries[i], statics[i]) << i;
    EXPECT_EQ(entries[246 + i], statics[10 + i]) << i;
  }
  EXPECT_EQ(entries[10], PaletteColor(0, 0, 0));
  EXPECT_EQ(entries[11], PaletteColor(10, 200, 30));
}

}  // namespace
