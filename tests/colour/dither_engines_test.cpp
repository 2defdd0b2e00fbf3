#include "colour/dither_engines.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "colour/colour_lookup.h"
#include "test_pictures.h"

namespace {

// The Floyd-Steinberg engine without a dead zone, for exact arithmetic.
constexpr int32_t kSpreadEverything = -1;

// A lookup that records every colour it is asked for, in order, and makes
// a scripted error: the n-th call matches (c - errors[n]) on every channel,
// later calls match exactly.
class ScriptedLookup : public TColorLookup {
 public:
  explicit ScriptedLookup(std::vector<int> errors = {})
      : TColorLookup(nullptr), errors_(std::move(errors)) {
    ColorCount = 256;
  }
  uint8_t Match(uint8_t red, uint8_t green, uint8_t blue, uint8_t& matchedRed,
                uint8_t& matchedGreen, uint8_t& matchedBlue) override {
    const int e = asked.size() < errors_.size() ? errors_[asked.size()] : 0;
    asked.push_back({red, green, blue});
    matchedRed = uint8_t(red - e);
    matchedGreen = uint8_t(green - e);
    matchedBlue = uint8_t(blue - e);
    return uint8_t(asked.size() - 1);
  }
  std::vector<Rgb> asked;

 private:
  std::vector<int> errors_;
};

using EngineFactory = std::function<std::unique_ptr<TDitherEngine>(int, TColorLookup*)>;

struct NamedEngine {
  std::string name;
  EngineFactory make;
};

template <class Engine>
NamedEngine Named(const char* name) {
  return {name, [](int width, TColorLookup* lookup) {
            return std::unique_ptr<TDitherEngine>(std::make_unique<Engine>(width, lookup));
          }};
}

const std::vector<NamedEngine>& AllEngines() {
  static const std::vector<NamedEngine> engines = {
      Named<TDitherEngine>("nearest"),          Named<TFloydSteinbergDitherer>("floyd"),
      Named<TStuckiDitherer>("stucki"),         Named<TSierraDitherer>("sierra"),
      Named<TJaJuNiDitherer>("jarvis"),         Named<TSteveArcheDitherer>("stevenson"),
      Named<TBurkesDitherer>("burkes"),
  };
  return engines;
}

// Feeds a picture pixel by pixel the way the driver does; answers the
// indices in picture order.
std::vector<uint8_t> FeedByPixel(TDitherEngine& engine, int width, int height,
                                 const std::vector<Rgb>& colors) {
  std::vector<uint8_t> indices(colors.size());
  Rgb m;
  for (int y = 0; y < height; ++y) {
    while (engine.Column() >= 0 && engine.Column() < width) {
      const int x = engine.Column();
      const Rgb& c = colors[size_t(y) * width + x];
      indices[size_t(y) * width + x] = engine.MapPixel(c[0], c[1], c[2], m[0], m[1], m[2]);
    }
    engine.EndRow();
  }
  return indices;
}

std::vector<uint8_t> FeedByRow(TDitherEngine& engine, int width, int height,
                               const std::vector<Rgb>& colors) {
  std::vector<uint8_t> indices(colors.size());
  std::vector<uint8_t> bgr(size_t(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb& c = colors[size_t(y) * width + x];
      bgr[3 * x] = c[2];
      bgr[3 * x + 1] = c[1];
      bgr[3 * x + 2] = c[0];
    }
    engine.MapRow(bgr.data(), indices.data() + size_t(y) * width);
    engine.EndRow();
  }
  return indices;
}

std::vector<uint8_t> Channel(const std::vector<Rgb>& colors) {
  std::vector<uint8_t> reds;
  for (const Rgb& c : colors) reds.push_back(c[0]);
  return reds;
}

TEST(DitherEngines, WalkRowsInSerpentineOrder) {
  // Pixel (x, y) carries red x and green y; with exact matches every engine
  // sees the pixels unchanged, in walk order.
  std::vector<Rgb> picture;
  for (uint8_t y = 0; y < 2; ++y)
    for (uint8_t x = 0; x < 3; ++x) picture.push_back({x, y, 0});
  const std::vector<Rgb> walk = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0},
                                 {2, 1, 0}, {1, 1, 0}, {0, 1, 0}};
  for (const NamedEngine& named : AllEngines()) {
    ScriptedLookup lookup;
    auto engine = named.make(3, &lookup);
    EXPECT_EQ(engine->Column(), 0);
    EXPECT_EQ(engine->Direction(), 1);
    FeedByPixel(*engine, 3, 2, picture);
    EXPECT_EQ(lookup.asked, walk) << named.name;
    EXPECT_EQ(engine->Column(), 0) << named.name;
    EXPECT_EQ(engine->Direction(), 1) << named.name;
  }
}

TEST(DitherEngines, StepColumnSkipsAPixelWithoutMovingErrors) {
  // The first pixel errs by 16; skipping the second must leave the carried
  // 7/16 for the third pixel.
  ScriptedLookup lookup({16});
  TFloydSteinbergDitherer engine(3, &lookup, kSpreadEverything);
  Rgb m;
  engine.MapPixel(100, 100, 100, m[0], m[1], m[2]);
  engine.StepColumn();
  EXPECT_EQ(engine.Column(), 2);
  engine.MapPixel(100, 100, 100, m[0], m[1], m[2]);
  EXPECT_EQ(lookup.asked.back(), (Rgb{107, 107, 107}));
}

TEST(FloydSteinberg, CorrectionRoundsTowardZeroAndClamps) {
  // The first pixel errs by e; the second pixel reads (7e + 8) div 16.
  struct Case {
    int error;
    uint8_t input;
    uint8_t corrected;
  };
  const Case cases[] = {
      {-1, 100, 100},  // -7 + 8 = 1   -> 0
      {-3, 100, 100},  // -21 + 8 = -13 -> 0 (not -1: truncation, not floor)
      {-4, 100, 99},   // -28 + 8 = -20 -> -1 (not -2)
      {1, 100, 100},   // 7 + 8 = 15    -> 0
      {2, 100, 101},   // 14 + 8 = 22   -> 1
      {46, 250, 255},  // 322 + 8 = 330 -> 20, 270 clamps to 255
      {-46, 5, 0},     // -330 -> -20, clamps to 0
  };
  for (const Case& c : cases) {
    ScriptedLookup lookup({c.error});
    TFloydSteinbergDitherer engine(2, &lookup, kSpreadEverything);
    FeedByPixel(engine, 2, 1, {{128, 128, 128}, {c.input, c.input, c.input}});
    EXPECT_EQ(lookup.asked[1][0], c.corrected) << "error " << c.error;
  }
}

TEST(FloydSteinberg, ErrorGoesToTheNeighboursTheKernelNames) {
  // 3 x 3 pictures of grey 100 with one error of 16: 7/16 to the next pixel
  // of the walk, 3/16, 5/16 and 1/16 to the pixels behind, under and ahead
  // of it in the next row (behind and ahead follow the walk direction).
  struct Case {
    const char* what;
    std::vector<int> errors;
    std::vector<uint8_t> reds;  // corrected red of each call, in walk order
  };
  const Case cases[] = {
      // Row 1 walks x = 2, 1, 0 and reads 1, 5 and 3 sixteenths.
      {"(1,0) errs", {0, 16, 0}, {100, 100, 107, 101, 105, 103, 100, 100, 100}},
      // Walking right to left from x = 2, "ahead" in row 2 is x = 1 and
      // "behind" falls off the edge.
      {"(2,1) errs", {0, 0, 0, 16}, {100, 100, 100, 100, 107, 100, 100, 101, 105}},
  };
  for (const Case& c : cases) {
    ScriptedLookup lookup(c.errors);
    TFloydSteinbergDitherer engine(3, &lookup, kSpreadEverything);
    FeedByPixel(engine, 3, 3, std::vector<Rgb>(9, Rgb{100, 100, 100}));
    EXPECT_EQ(Channel(lookup.asked), c.reds) << c.what;
  }
}

TEST(FloydSteinberg, SmallErrorsStayPutLargeOnesAreLimitedForFittedTables) {
  // The first pixel errs by e on every channel; the second reads 7e/16
  // unless the error's squared length (3e^2) is inside the dead zone; with
  // a fitted table's limit, never more than 7/16 of 8 levels.
  struct Case {
    int error;
    uint8_t whole, limited;  // what the second pixel reads
  };
  const Case cases[] = {{8, 100, 100}, {-8, 100, 100}, {9, 104, 104},
                        {-9, 97, 97},  {16, 107, 104}, {-46, 81, 97}};
  for (const Case& c : cases) {
    ScriptedLookup whole({c.error}), limited({c.error});
    TFloydSteinbergDitherer plain(2, &whole);
    TFloydSteinbergDitherer fitted(2, &limited, TFloydSteinbergDitherer::kDeadZone,
                                   TFloydSteinbergDitherer::kFittedErrorLimit);
    FeedByPixel(plain, 2, 1, {{128, 128, 128}, {100, 100, 100}});
    FeedByPixel(fitted, 2, 1, {{128, 128, 128}, {100, 100, 100}});
    EXPECT_EQ(whole.asked[1][0], c.whole) << "error " << c.error;
    EXPECT_EQ(limited.asked[1][0], c.limited) << "error " << c.error;
  }
}

TEST(FloydSteinberg, PlainPixelsTakeAndPassNoError) {
  // Two rows of grey 100, 4 wide; pixel 1 of every row is plain. Pixel 0
  // errs by 16 and pixel 1 by 12: the plain pixel reads 100, not 107, and
  // spreads nothing, so pixel 2 reads 100; in row 1 (walked x = 3..0) only
  // pixel 0 gets an error, the 5/16 from above.
  ScriptedLookup lookup({16, 12});
  TFloydSteinbergDitherer engine(4, &lookup, kSpreadEverything);
  const uint8_t plain[4] = {0, 1, 0, 0};
  engine.SetPlainPixels(plain);
  FeedByPixel(engine, 4, 2, std::vector<Rgb>(8, Rgb{100, 100, 100}));
  EXPECT_EQ(Channel(lookup.asked), (std::vector<uint8_t>{100, 100, 100, 100, 100, 100, 100, 105}));

  // A plain pixel that its nearest entry serves poorly (17 levels off) is
  // dithered: asked again with the 7/16 that reached it (107), and its own
  // error goes on to pixel 2 (107); pixel 2 matches exactly.
  ScriptedLookup far({16, 17, 17});
  TFloydSteinbergDitherer coarse(4, &far, kSpreadEverything);
  coarse.SetPlainPixels(plain);
  FeedByPixel(coarse, 4, 1, std::vector<Rgb>(4, Rgb{100, 100, 100}));
  EXPECT_EQ(Channel(far.asked), (std::vector<uint8_t>{100, 100, 107, 107, 100}));

  // The row walk obeys the flags as the pixel walk does.
  const int width = 23, height = 11;
  const std::vector<Rgb> picture = NaturalColors(width, height, 7);
  TestRandom random(5);
  std::vector<Rgb> colors;
  for (int i = 0; i < 40; ++i) colors.push_back({random.Byte(), random.Byte(), random.Byte()});
  OwnedPalette palette(colors);
  std::vector<uint8_t> flags(width);
  for (int x = 0; x < width; ++x) flags[size_t(x)] = x % 5 < 2;
  TFastColorLookup pixelLookup(palette.handle), rowLookup(palette.handle);
  TFloydSteinbergDitherer byPixel(width, &pixelLookup), byRow(width, &rowLookup);
  byPixel.SetPlainPixels(flags.data());
  byRow.SetPlainPixels(flags.data());
  EXPECT_EQ(FeedByPixel(byPixel, width, height, picture), FeedByRow(byRow, width, height, picture));
}

TEST(KernelDitherers, OnePixelWideOnlyOffsetZeroWeightsArrive) {
  // Row 0 errs by e; rows 1..3 read (weight(row, 0) * e + divisor/2) div
  // divisor. Every other weight falls into guard cells.
  struct Case {
    NamedEngine engine;
    int error;
    std::vector<uint8_t> reds;
  };
  const Case cases[] = {
      {Named<TStuckiDitherer>("stucki"), 42, {100, 108, 104, 100}},
      {Named<TSierraDitherer>("sierra"), 32, {100, 105, 103, 100}},
      {Named<TJaJuNiDitherer>("jarvis"), 48, {100, 107, 105, 100}},
      {Named<TBurkesDitherer>("burkes"), 32, {100, 108, 100, 100}},
      {Named<TSteveArcheDitherer>("stevenson"), 100, {100, 100, 113, 100}},
  };
  for (const Case& c : cases) {
    ScriptedLookup lookup({c.error});
    auto engine = c.engine.make(1, &lookup);
    FeedByPixel(*engine, 1, 4, std::vector<Rgb>(4, Rgb{100, 100, 100}));
    EXPECT_EQ(Channel(lookup.asked), c.reds) << c.engine.name;
  }
}

TEST(KernelDitherers, SpreadAlongTheWalkDirection) {
  // A 6-wide picture whose only error is at the first pixel of row 1 (x = 5,
  // walked right to left): offsets +1 and +2 of the walk are x = 4 and 3, in
  // the current row and the next; offsets -1 and -2 fall into guard cells.
  struct Case {
    NamedEngine engine;
    int error;
    std::vector<uint8_t> row1;  // walk order: x = 5..0
    std::vector<uint8_t> row2;  // walk order: x = 0..5
  };
  const Case cases[] = {
      {Named<TStuckiDitherer>("stucki"), 42,
       {100, 108, 104, 100, 100, 100}, {100, 100, 100, 102, 104, 108}},
      {Named<TBurkesDitherer>("burkes"), 32,
       {100, 108, 104, 100, 100, 100}, {100, 100, 100, 102, 104, 108}},
  };
  for (const Case& c : cases) {
    std::vector<int> errors(6, 0);
    errors.push_back(c.error);
    ScriptedLookup lookup(errors);
    auto engine = c.engine.make(6, &lookup);
    FeedByPixel(*engine, 6, 3, std::vector<Rgb>(18, Rgb{100, 100, 100}));
    const std::vector<uint8_t> reds = Channel(lookup.asked);
    EXPECT_EQ(std::vector<uint8_t>(reds.begin() + 6, reds.begin() + 12), c.row1) << c.engine.name;
    EXPECT_EQ(std::vector<uint8_t>(reds.begin() + 12, reds.end()), c.row2) << c.engine.name;
  }
}

TEST(DitherEngines, RowWalkMatchesPixelWalk) {
  // MapRow takes a faster path per lookup class; it must give exactly what
  // MapPixel gives.
  const int width = 23, height = 11;
  const std::vector<Rgb> picture = NaturalColors(width, height, 7);
  TestRandom random(3);
  std::vector<Rgb> colors;
  for (int i = 0; i < 40; ++i) colors.push_back({random.Byte(), random.Byte(), random.Byte()});
  OwnedPalette palette(colors);
  const std::vector<std::pair<std::string, std::function<std::unique_ptr<TColorLookup>()>>>
      lookups = {
          {"fast", [&] { return std::make_unique<TFastColorLookup>(palette.handle); }},
          {"web", [] { return std::make_unique<TNetscapeColorLookup>(nullptr); }},
          {"grey", [] { return std::make_unique<TGrayScaleLookup>(nullptr); }},
          {"mono", [] { return std::make_unique<TMonochromeLookup>(nullptr); }},
      };
  for (const NamedEngine& named : AllEngines())
    for (const auto& [lookupName, makeLookup] : lookups) {
      auto pixelLookup = makeLookup();
      auto rowLookup = makeLookup();
      auto byPixel = named.make(width, pixelLookup.get());
      auto byRow = named.make(width, rowLookup.get());
      EXPECT_EQ(FeedByPixel(*byPixel, width, height, picture),
                FeedByRow(*byRow, width, height, picture))
          << named.name << " with " << lookupName;
    }
}

}  // namespace
