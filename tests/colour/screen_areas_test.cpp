#include "colour/screen_areas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "colour/reduce_colors.h"
#include "tests/colour/test_pictures.h"

namespace {

constexpr Rgb kBackground = {200, 201, 203};

// A Bgr24 view over a picture of Rgb colours, held with its pixels.
struct ViewOf {
  std::vector<uint8_t> bgr;
  TPixelView view;
  ViewOf(int width, int height, const std::vector<Rgb>& colors) : bgr(colors.size() * 3) {
    for (size_t k = 0; k < colors.size(); ++k) {
      bgr[3 * k] = colors[k][2];
      bgr[3 * k + 1] = colors[k][1];
      bgr[3 * k + 2] = colors[k][0];
    }
    view = {TPixelLayout::Bgr24, width, height, width * 3, bgr.data()};
  }
};

std::vector<Rgb> Drawn(int width, int height, const std::function<Rgb(int, int)>& colour) {
  std::vector<Rgb> colors;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) colors.push_back(colour(x, y));
  return colors;
}

uint8_t Level(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

TEST(ScreenAreas, TellsScreenContentFromGradientsAndNaturalPictures) {
  const int width = 96, height = 64;
  struct Case {
    std::string what;
    std::vector<Rgb> picture;
    bool screen;
  };
  TestRandom random(9);
  const Case cases[] = {
      {"flat colour", Drawn(width, height, [](int, int) { return kBackground; }), true},
      {"text on a flat background", TextOn(width, height, kBackground), true},
      {"window borders and buttons",
       Drawn(width, height,
             [](int x, int y) { return x % 24 == 0 || y % 20 == 0 ? Rgb{60, 60, 60} : kBackground; }),
       true},
      // One level every 3 pixels, and one every 30: the steps are gentle
      // however far apart they are.
      {"steep horizontal ramp", Drawn(width, height, [](int x, int) { return Rgb{Level(40 + x / 3), 90, 160}; }),
       false},
      {"slow vertical ramp", Drawn(width, height, [](int, int y) { return Rgb{120, Level(60 + y / 30), 30}; }),
       false},
      {"diagonal colour ramp",
       Drawn(width, height, [](int x, int y) { return Rgb{Level(x + y), Level(2 * y), Level(255 - x)}; }), false},
      {"camera noise", Drawn(width, height, [&](int, int) { return Rgb{random.Byte(), random.Byte(), 100}; }),
       false},
      {"natural picture", NaturalColors(width, height), false},
  };
  for (const Case& c : cases) {
    const ViewOf picture(width, height, c.picture);
    TScreenAreas areas;
    EXPECT_EQ(areas.Scan(picture.view), c.screen) << c.what;
    // The same scan in pieces, as a caller reading the rows for its own ends
    // makes it (here bottom row first), judges every block and pixel alike.
    TScreenAreas pieces;
    pieces.Begin(picture.view);
    for (int y = height - 1; y >= 0; --y) pieces.ScanRow(y);
    EXPECT_EQ(pieces.Judge(), c.screen) << c.what;
    int marked = 0;
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = areas.Row(y);
      const std::vector<uint8_t> whole(row, row + width);
      const uint8_t* pieced = pieces.Row(y);
      EXPECT_EQ(std::vector<uint8_t>(pieced, pieced + width), whole) << c.what << ", row " << y;
      for (int x = 0; x < width; ++x) marked += whole[size_t(x)] != 0;
    }
    // Screen content is marked but for the odd pixel unlike all its
    // neighbours (an anti-aliased edge); nothing else is.
    if (c.screen)
      EXPECT_GE(marked, width * height * 4 / 5) << c.what;
    else
      EXPECT_EQ(marked, 0) << c.what;
  }

  // A photograph with a flat part of its own (clipped shadow) beside its
  // texture: the texture is never marked, however flat the blocks around it.
  const std::vector<Rgb> shadow = Drawn(width, height, [&](int x, int) {
    return x < width / 2 ? Rgb{random.Byte(), random.Byte(), random.Byte()} : Rgb{0, 0, 0};
  });
  const ViewOf picture(width, height, shadow);
  TScreenAreas areas;
  EXPECT_TRUE(areas.Scan(picture.view));
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = areas.Row(y);
    for (int x = 0; x < width; ++x)
      ASSERT_EQ(row[x] != 0, x >= width / 2) << x << "," << y;
  }
}

// Reduces `colors` with Floyd-Steinberg onto the given palette, and with
// nearest colours, through the view reduction.
struct Reduced {
  std::vector<uint8_t> dithered, nearest;
  Reduced(int width, int height, const std::vector<Rgb>& colors, const OwnedPalette& palette)
      : dithered(colors.size()), nearest(colors.size()) {
    ViewOf picture(width, height, colors);
    TPaletteColours table;
    const TPaletteColours given = palette.Colours();
    for (auto [dither, out] : {std::pair{dtFloydSteinberg, &dithered}, std::pair{dtNearest, &nearest}})
      EXPECT_TRUE(ReduceViewColors(picture.view, crGivenPalette, dither, 8, &given,
                                   {TPixelLayout::Indexed8, width, height, width, out->data()}, table));
  }
};

// A palette that lacks the background's colour (grey 200 lies 16 levels from two
// entries) and has few colours for the natural half: what makes dithering
// scatter noise over a flat area.
OwnedPalette SparsePalette() {
  std::vector<Rgb> colors = {{20, 20, 30}, {110, 110, 120}, {184, 184, 184}, {216, 216, 216}};
  for (int r = 0; r < 4; ++r)
    for (int g = 0; g < 4; ++g)
      for (int b = 0; b < 3; ++b) colors.push_back({uint8_t(r * 85), uint8_t(g * 85), uint8_t(b * 127)});
  return OwnedPalette(colors);
}

TEST(ScreenAreas, FloydSteinbergLeavesTextAndFlatColourUndithered) {
  // Left half natural, right half text on a background the palette lacks.
  const int width = 128, height = 48;
  const OwnedPalette palette = SparsePalette();
  const Reduced reduced(width, height, ScreenBesideVideo(width, height, kBackground), palette);
  int natural_dithered = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t k = size_t(y) * width + x;
      // The screen half, a block and a half clear of the natural one, is
      // shown by its nearest colours: one entry for the whole background.
      if (x >= width / 2 + 12) {
        ASSERT_EQ(reduced.dithered[k], reduced.nearest[k]) << x << "," << y;
      }
      if (x < width / 2 - 12) natural_dithered += reduced.dithered[k] != reduced.nearest[k];
    }
  // The natural half is still dithered.
  EXPECT_GT(natural_dithered, width * height / 8);
}

TEST(ScreenAreas, StillScreenAreasMapAlikeWhateverMovesBesideThem) {
  // Two frames with the same screen half and different natural halves:
  // errors of the natural half must not reach the screen half, so it maps
  // the same in both. The screen half lies below the natural one, where
  // the diffusion would carry errors.
  const int width = 64, height = 96;
  const OwnedPalette palette = SparsePalette();
  std::vector<std::vector<uint8_t>> frames;
  for (uint32_t seed : {1u, 2u}) {
    const std::vector<Rgb> video = NaturalColors(width, height, seed);
    const std::vector<Rgb> text = TextOn(width, height, kBackground);
    std::vector<Rgb> picture;
    for (size_t k = 0; k < video.size(); ++k) picture.push_back(k < video.size() / 2 ? video[k] : text[k]);
    frames.push_back(Reduced(width, height, picture, palette).dithered);
  }
  const size_t from = size_t(height / 2 + 12) * width;
  EXPECT_TRUE(std::equal(frames[0].begin() + from, frames[0].end(), frames[1].begin() + from));
  EXPECT_FALSE(std::equal(frames[0].begin(), frames[0].begin() + from, frames[1].begin()));
}

}  // namespace
