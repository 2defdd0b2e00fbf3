#include "colour/colour_lookup.h"
#include "colour/vector_width.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

TEST(FastColorLookup, NearestBySquaredDistanceLowestIndexWinsTies) {
  OwnedPalette blackWhite(std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}});
  TFastColorLookup lookup(blackWhite.Colours());
  EXPECT_EQ(lookup.ColorCount, 2);
  ExpectMatches(lookup, {
                            {{127, 127, 127}, 0, {0, 0, 0}},
                            {{128, 128, 128}, 1, {255, 255, 255}},
                            {{255, 0, 0}, 0, {0, 0, 0}},
                            {{255, 255, 0}, 1, {255, 255, 255}},
                        });
  // (60,0,0) is 60 levels from black in one channel and 30 from grey in
  // each: the grey is nearer by squared distance (2700 against 3600).
  OwnedPalette blackGrey(std::vector<Rgb>{{0, 0, 0}, {30, 30, 30}});
  TFastColorLookup squared(blackGrey.Colours());
  ExpectMatches(squared, {{{60, 0, 0}, 1, {30, 30, 30}}});
  // Equal distances: the lower index wins, whatever its colour.
  OwnedPalette greenRed(std::vector<Rgb>{{0, 100, 0}, {100, 0, 0}});
  TFastColorLookup tie(greenRed.Colours());
  ExpectMatches(tie, {{{50, 50, 0}, 0, {0, 100, 0}}});
}

TEST(FastColorLookup, EveryPaletteColourFindsItsOwnEntry) {
  // Colours that share a 15-bit cell still find their own entries; of two
  // equal entries the lower index.
  OwnedPalette palette(std::vector<Rgb>{{0, 0, 0}, {1, 2, 3}, {9, 9, 9}, {255, 0, 0},
                                        {0, 255, 0}, {0, 0, 255}, {8, 8, 8}, {255, 0, 0}});
  TFastColorLookup lookup(palette.Colours());
  ExpectMatches(lookup, {
                            {{255, 0, 0}, 3, {255, 0, 0}},
                            {{1, 2, 3}, 1, {1, 2, 3}},
                            {{8, 8, 8}, 6, {8, 8, 8}},
                            {{0, 0, 0}, 0, {0, 0, 0}},
                            {{9, 9, 9}, 2, {9, 9, 9}},
                        });
}

// The answer a search over every entry gives.
int BruteForceNearest(const std::vector<Rgb>& palette, Rgb c) {
  int best = 0, bestDistance = 1 << 30;
  for (size_t i = 0; i < palette.size(); ++i) {
    int distance = 0;
    for (int k = 0; k < 3; ++k) distance += (c[k] - palette[i][k]) * (c[k] - palette[i][k]);
    if (distance < bestDistance) bestDistance = distance, best = int(i);
  }
  return best;
}

TEST(FastColorLookup, AgreesWithAFullSearchOnManyColoursAndPalettes) {
  TestRandom random(7);
  for (int size : {1, 2, 17, 256}) {
    std::vector<Rgb> palette;
    // Half spread out, half bunched (and some repeated), so cubes hold
    // anything from no entry to many.
    for (int i = 0; i < size; ++i) {
      if (i % 2)
        palette.push_back({random.Byte(), random.Byte(), random.Byte()});
      else
        palette.push_back({uint8_t(100 + random.Byte() % 24), uint8_t(random.Byte() % 8),
                           uint8_t(200 + random.Byte() % 4)});
    }
    OwnedPalette owned(palette);
    TFastColorLookup lookup(owned.Colours());
    // Every colour twice: the second answer comes from the cache.
    std::vector<Rgb> colours;
    for (int n = 0; n < 20000; ++n)
      colours.push_back({random.Byte(), random.Byte(), uint8_t(random.Byte() | (n % 3 ? 0 : 192))});
    for (int pass = 0; pass < 2; ++pass)
      for (const Rgb& c : colours) {
        Rgb got{};
        const int index = lookup.Match(c[0], c[1], c[2], got[0], got[1], got[2]);
        const int expected = BruteForceNearest(palette, c);
        ASSERT_EQ(index, expected) << size << " colours, " << int(c[0]) << "," << int(c[1])
                                   << "," << int(c[2]);
        ASSERT_EQ(got, palette[size_t(expected)]);
      }
    // The same colours as rows of pixels, on a new lookup and on this one
    // (its cache now full), with colours repeated within a row.
    TFastColorLookup fresh(owned.Colours());
    std::vector<uint8_t> row;
    for (const Rgb& c : colours) row.insert(row.end(), {c[2], c[1], c[0]});
    row.insert(row.end(), row.begin(), row.begin() + 300);
    const int32_t width = int32_t(row.size() / 3);
    for (TFastColorLookup* rows : {&fresh, &lookup}) {
      std::vector<uint8_t> indices(static_cast<size_t>(width));
      rows->MatchRow(row.data(), width, indices.data());
      for (int32_t x = 0; x < width; ++x)
        ASSERT_EQ(indices[size_t(x)], BruteForceNearest(palette, {row[3 * x + 2], row[3 * x + 1], row[3 * x]}))
            << size << " colours, pixel " << x;
    }
  }
}

// One search given palette after palette, as the palette refinement does:
// no list of an earlier palette may survive, and colours on the edges of the
// search's cubes (where a candidate list is most easily cut short) still
// find their truly nearest entry. Both vector widths of the search's loops
// (AVX2 where the processor has it, and the baseline) must find it. The last
// palette holds each of 30 colours eight times over, scattered, so that
// long candidate lists meet ties everywhere: the lowest index must win.
// Searched one by one and in bulk, the answers are the same.
TEST(NearestEntrySearch, AgreesWithAFullSearchOnCubeEdgesAcrossPalettes) {
  for (const bool avx2 : {false, true}) {
    SCOPED_TRACE(avx2 ? "AVX2" : "baseline");
    const bool was = SetAvx2(avx2);
    TestRandom random(11);
    std::vector<uint8_t> levels;
    for (int edge = 0; edge <= 256; edge += 16)
      for (int offset : {-1, 0}) {
        if (edge + offset >= 0 && edge + offset <= 255) levels.push_back(uint8_t(edge + offset));
      }
    TNearestEntrySearch search;
    std::vector<Rgb> repeated(30);
    for (Rgb& c : repeated) c = {random.Byte(), random.Byte(), random.Byte()};
    for (int size : {3, 40, 256, 255, 7, -240}) {
      std::vector<Rgb> palette;
      std::vector<uint32_t> colours;
      for (int i = 0; i < std::abs(size); ++i) {
        palette.push_back(size > 0 ? Rgb{random.Byte(), random.Byte(), random.Byte()} : repeated[size_t(i * 7 % 30)]);
        colours.push_back(uint32_t(palette.back()[0]) << 16 | uint32_t(palette.back()[1]) << 8 | palette.back()[2]);
      }
      size = std::abs(size);
      search.SetPalette(colours.data(), size);
      std::vector<uint32_t> asked;
      std::vector<uint8_t> truths;
      for (uint8_t r : levels)
        for (uint8_t g : levels)
          for (uint8_t b : levels) {
            const int expected = BruteForceNearest(palette, {r, g, b});
            ASSERT_EQ(search.Search(r, g, b), expected)
                << size << " colours, " << int(r) << "," << int(g) << "," << int(b);
            asked.push_back(uint32_t(r) << 16 | uint32_t(g) << 8 | b);
            truths.push_back(uint8_t(expected));
          }
      // The same colours in bulk, where neighbours share their cube's list.
      std::vector<uint8_t> found(asked.size());
      search.SetPalette(colours.data(), size);
      search.SearchAll(asked.data(), int32_t(asked.size()), found.data());
      for (size_t k = 0; k < asked.size(); ++k)
        ASSERT_EQ(found[k], truths[k]) << size << " colours, colour " << std::hex << asked[k];
    }
    SetAvx2(was);
  }
}

TEST(FastColorLookup, NoPaletteMeansNoColours) {
  TFastColorLookup none(TPaletteColours{});
  EXPECT_EQ(none.ColorCount, 0);
  // A null or dead handle holds no colours.
  EXPECT_EQ(ColoursOf(nullptr).Count, 0);
  HPALETTE dead = CreatePaletteFromEntries({PaletteColor(1, 2, 3)});
  DeleteObject(dead);
  EXPECT_EQ(ColoursOf(dead).Count, 0);
}

TEST(NetscapeColorLookup, LevelThresholdsUseABiasOfThree) {
  TNetscapeColorLookup lookup(TPaletteColours{});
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
  TGrayScaleLookup lookup(TPaletteColours{});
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
  TMonochromeLookup lookup(TPaletteColours{});
  EXPECT_EQ(lookup.ColorCount, 2);
  ExpectMatches(lookup, {
                            {{127, 127, 127}, 0, {0, 0, 0}},  // sum exactly 32512
                            {{128, 127, 127}, 1, {255, 255, 255}},
                            {{255, 0, 0}, 0, {0, 0, 0}},
                            {{0, 255, 0}, 1, {255, 255, 255}},
                        });
}

}  // namespace
