#include "colour/colour_lookup.h"

#include <gtest/gtest.h>

#include "test_pictures.h"

namespace {

struct MatchCase {
  Rgb color;
  int index;
  Rgb matched;
};

void ExpectMatches(TColorLookup& lookup, const std::vector<MatchCase>& cases) {
  for (const MatchCase& c : cases) {
    Rgb got{};
    const int index = lookup.Match(c.color[0], c.color[1], c.color[2], got[0], got[1], got[2]);
    EXPECT_EQ(index, c.index) << "colour " << int(c.color[0]) << "," << int(c.color[1]) << ","
                              << int(c.color[2]);
    EXPECT_EQ(got, c.matched) << "colour " << int(c.color[0]) << "," << int(c.color[1]) << ","
                              << int(c.color[2]);
  }
}

TEST(FastColorLookup, NearestBySumOfDifferencesLowestIndexWinsTies) {
  OwnedPalette blackWhite(std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}});
  TFastColorLookup lookup(blackWhite.handle);
  EXPECT_EQ(lookup.ColorCount, 2);
  ExpectMatches(lookup, {
                            {{127, 127, 127}, 0, {0, 0, 0}},        // 381 against 384
                            {{128, 128, 128}, 1, {255, 255, 255}},  // 384 against 381
                            {{255, 0, 0}, 0, {0, 0, 0}},            // 255 against 510
                            {{255, 255, 0}, 1, {255, 255, 255}},    // 510 against 255
                        });
  // Equal distances (100 each): the lower index wins, whatever its colour.
  OwnedPalette greenRed(std::vector<Rgb>{{0, 100, 0}, {100, 0, 0}});
  TFastColorLookup tie(greenRed.handle);
  ExpectMatches(tie, {{{50, 50, 0}, 0, {0, 100, 0}}});
}

TEST(FastColorLookup, ExactColourOwnedByLowestOfEqualEntries) {
  OwnedPalette palette(std::vector<Rgb>{{0, 0, 0}, {1, 2, 3}, {9, 9, 9}, {255, 0, 0},
                                        {0, 255, 0}, {0, 0, 255}, {8, 8, 8}, {255, 0, 0}});
  TFastColorLookup lookup(palette.handle);
  ExpectMatches(lookup, {
                            {{255, 0, 0}, 3, {255, 0, 0}},
                            // (1,2,3) shares the black cell: black owns it
                            {{1, 2, 3}, 0, {0, 0, 0}},
                            // (9,9,9) and (8,8,8) share a cell: the lower index
                            {{8, 8, 8}, 2, {9, 9, 9}},
                        });
}

TEST(FastColorLookup, FirstColourLookedUpDecidesItsWholeCell) {
  // (10,10,10) is nearer A; (12,13,14), in the same 15-bit cell, is nearer B
  // but gets A from the cache.
  OwnedPalette palette(std::vector<Rgb>{{4, 4, 4}, {20, 21, 22}});
  TFastColorLookup lookup(palette.handle);
  ExpectMatches(lookup, {{{10, 10, 10}, 0, {4, 4, 4}}, {{12, 13, 14}, 0, {4, 4, 4}}});

  TFastColorLookup fresh(palette.handle);
  ExpectMatches(fresh, {{{12, 13, 14}, 1, {20, 21, 22}}, {{10, 10, 10}, 1, {20, 21, 22}}});
}

TEST(FastColorLookup, NoPaletteMeansNoColours) {
  TFastColorLookup none(nullptr);
  EXPECT_EQ(none.ColorCount, 0);
  HPALETTE dead = CreatePaletteFromEntries({PaletteColor(1, 2, 3)});
  DeleteObject(dead);
  TFastColorLookup deleted(dead);
  EXPECT_EQ(deleted.ColorCount, 0);
}

TEST(NetscapeColorLookup, LevelThresholdsUseABiasOfThree) {
  TNetscapeColorLookup lookup(nullptr);
  EXPECT_EQ(lookup.ColorCount, 216);
  const std::pair<int, int> levels[] = {{0, 0},   {47, 0},  {48, 1},  {98, 1},  {99, 2},
                                        {149, 2}, {150, 3}, {200, 3}, {201, 4}, {251, 4},
                                        {252, 5}, {255, 5}};
  for (auto [value, level] : levels) {
    const uint8_t v = uint8_t(value), m = uint8_t(level * 51);
    ExpectMatches(lookup, {{{v, 0, 0}, level * 36, {m, 0, 0}},
                           {{0, v, 0}, level * 6, {0, m, 0}},
                           {{0, 0, v}, level, {0, 0, m}}});
  }
  ExpectMatches(lookup, {{{47, 48, 255}, 11, {0, 51, 255}}, {{255, 255, 255}, 215, {255, 255, 255}}});
}

TEST(GrayScaleLookup, IndexIsWeightedLuminance) {
  TGrayScaleLookup lookup(nullptr);
  EXPECT_EQ(lookup.ColorCount, 256);
  ExpectMatches(lookup, {
                            {{255, 255, 255}, 255, {255, 255, 255}},
                            {{255, 0, 0}, 76, {76, 76, 76}},
                            {{0, 255, 0}, 149, {149, 149, 149}},
                            {{0, 0, 255}, 28, {28, 28, 28}},
                            {{0, 0, 0}, 0, {0, 0, 0}},
                        });
}

TEST(MonochromeLookup, BlackUpToHalfWhiteAbove) {
  TMonochromeLookup lookup(nullptr);
  EXPECT_EQ(lookup.ColorCount, 2);
  ExpectMatches(lookup, {
                            {{127, 127, 127}, 0, {0, 0, 0}},  // sum exactly 32512
                            {{128, 127, 127}, 1, {255, 255, 255}},
                            {{255, 0, 0}, 0, {0, 0, 0}},
                            {{0, 255, 0}, 1, {255, 255, 255}},
                        });
}

}  // namespace
