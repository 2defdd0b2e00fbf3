#include "assembly/frame_differ.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "assembly/rect_frame.h"

namespace {

// A Bgr24 picture of width x height filled with one colour.
struct Picture {
  int width, height;
  std::vector<uint8_t> bytes;

  Picture(int w, int h, std::array<uint8_t, 3> bgr = {10, 20, 30}) : width(w), height(h) {
    for (int i = 0; i < w * h; ++i) bytes.insert(bytes.end(), bgr.begin(), bgr.end());
  }
  uint8_t* At(int x, int y) { return bytes.data() + 3 * (size_t(y) * width + x); }
  void Set(int x, int y, std::array<uint8_t, 3> bgr) {
    At(x, y)[0] = bgr[0];
    At(x, y)[1] = bgr[1];
    At(x, y)[2] = bgr[2];
  }
  TPixelView View() const {
    return TPixelView{TPixelLayout::Bgr24, width, height, ptrdiff_t(width) * 3, bytes.data(), nullptr, 0};
  }
  TMutablePixelView Mutable() {
    return TMutablePixelView{TPixelLayout::Bgr24, width, height, ptrdiff_t(width) * 3, bytes.data(),
                             nullptr, 0};
  }
};

TEST(FrameDiffer, RectangleAndMaskOfTheChangedPixels) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> changed;
    int left, top, width, height;
  };
  const std::vector<Case> cases = {
      {"nothing", {}, 0, 0, 0, 0},
      {"one pixel", {{5, 3}}, 5, 3, 1, 1},
      {"corners", {{0, 0}, {9, 7}}, 0, 0, 10, 8},
      {"two apart", {{2, 6}, {7, 1}}, 2, 1, 6, 6},
  };
  for (const Case& c : cases) {
    Picture shown(10, 8), frame(10, 8);
    for (auto [x, y] : c.changed) frame.Set(x, y, {200, 20, 30});
    TFrameChange change;
    change.changed.assign(999, 7);  // a reused buffer must not leak into the result
    FindChanges(shown.View(), frame.View(), 0, change);
    EXPECT_EQ(change.left, c.left) << c.name;
    EXPECT_EQ(change.top, c.top) << c.name;
    EXPECT_EQ(change.width, c.width) << c.name;
    EXPECT_EQ(change.height, c.height) << c.name;
    if (change.Empty()) continue;
    int marked = 0;
    for (int y = 0; y < change.height; ++y)
      for (int x = 0; x < change.width; ++x) marked += change.Changed(x, y);
    EXPECT_EQ(marked, int(c.changed.size())) << c.name;
    for (auto [x, y] : c.changed) EXPECT_TRUE(change.Changed(x - c.left, y - c.top)) << c.name;
  }
}

TEST(FrameDiffer, ToleranceIsTheLargestChannelDifference) {
  // Shown (10, 20, 30); each channel moved by `by` on its own, and all three at once.
  for (int channel = 0; channel < 4; ++channel) {
    for (int by : {4, 5}) {
      Picture shown(3, 1), frame(3, 1);
      for (int k = 0; k < 3; ++k)
        if (channel == 3 || channel == k) frame.At(1, 0)[k] = uint8_t(frame.At(1, 0)[k] + by);
      TFrameChange change;
      FindChanges(shown.View(), frame.View(), 4, change);
      EXPECT_EQ(change.Empty(), by == 4) << "channel " << channel << " by " << by;
    }
  }
  Picture shown(1, 1, {0, 0, 0}), frame(1, 1, {255, 255, 255});
  TFrameChange change;
  FindChanges(shown.View(), frame.View(), kMaxTolerance, change);
  EXPECT_TRUE(change.Empty());
}

TEST(FrameDiffer, UnchangedPixelsOfTheRectangleHoldTheChangedColourBeforeThem) {
  Picture shown(4, 2), frame(4, 2);
  frame.Set(1, 0, {1, 1, 1});
  frame.Set(3, 0, {2, 2, 2});
  frame.Set(0, 1, {3, 3, 3});
  TFrameChange change;
  FindChanges(shown.View(), frame.View(), 0, change);
  ASSERT_EQ(change.width, 4);
  Picture out(4, 2, {99, 99, 99});
  CopyChangedRect(frame.View(), change, out.Mutable());
  const std::vector<uint8_t> firsts = {1, 1, 1, 2, 3, 3, 3, 3};  // blue byte of each pixel
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out.bytes[size_t(3 * i)], firsts[size_t(i)]) << i;
}

// An Indexed8 rectangle over a palette.
struct Indexed {
  int width, height;
  std::vector<uint8_t> pixels;
  std::vector<uint32_t> palette;
  TPixelView View() const {
    return TPixelView{TPixelLayout::Indexed8, width, height, width, pixels.data(), palette.data(),
                      int(palette.size())};
  }
};

TEST(RectFrame, DrawsOnlyChangedPixelsThatLookDifferentWithACompactTable) {
  Picture shown(6, 4, {0, 0, 0});  // black screen
  // The change covers (1,1)..(4,2); its reduced colours: 0 black, 1 red, 2 unused, 3 blue.
  TFrameChange change{{1, 1, 4, 2}, {0, 1, 1, 0, 0, 1, 1, 0}};
  Indexed reduced{4, 2, {3, 0, 1, 1, 3, 3, 3, 3}, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}};
  TRectFrame out;
  MakeRectFrame(reduced.View(), 1, 1, &change, shown.Mutable(), out);
  // (2,1) is reduced to black, as shown: left alone. The drawn pixels are (3,1) red,
  // (2,2) and (3,2) blue: the frame is cropped to x 2..3.
  EXPECT_EQ(out.left, 2);
  EXPECT_EQ(out.top, 1);
  EXPECT_EQ(out.width, 2);
  EXPECT_EQ(out.height, 2);
  EXPECT_EQ(out.colours, (std::vector<uint32_t>{0xFF0000, 0x0000FF, 0}));
  EXPECT_EQ(out.transparent_index, 2);
  EXPECT_EQ(out.pixels, (std::vector<uint8_t>{2, 0, 1, 1}));
  EXPECT_EQ(shown.At(3, 1)[2], 255);  // red shown
  EXPECT_EQ(shown.At(2, 2)[0], 255);  // blue shown
  EXPECT_EQ(shown.At(4, 2)[0], 0);    // unchanged: still black
}

TEST(RectFrame, AFullTableGivesUpItsRarestEntryForTransparency) {
  // 16 x 17 pixels: all 256 entries drawn, entry 7 once, plus unchanged pixels.
  const int w = 16, h = 17;
  Picture shown(w, h, {0, 0, 0});
  Indexed reduced{w, h, std::vector<uint8_t>(size_t(w) * h), {}};
  for (int k = 0; k < 256; ++k) reduced.palette.push_back(uint32_t(k) << 16 | 0x000101);  // none black
  TFrameChange change{{0, 0, w, h}, std::vector<uint8_t>(size_t(w) * h, 1)};
  for (int i = 0; i < w * h; ++i) reduced.pixels[size_t(i)] = uint8_t(i % 256 == 7 ? 8 : i % 256);
  reduced.pixels[7] = 7;
  change.changed[size_t(w) * h - 1] = 0;  // the last pixel is unchanged
  TRectFrame out;
  MakeRectFrame(reduced.View(), 0, 0, &change, shown.Mutable(), out);
  ASSERT_EQ(out.colours.size(), 256u);
  EXPECT_EQ(out.transparent_index, 255);
  EXPECT_EQ(out.pixels.back(), 255);
  // Entry 7 went to its nearest neighbour, 6 or 8; what is shown is its colour.
  const uint32_t seven = out.colours[out.pixels[7]];
  EXPECT_TRUE(seven == reduced.palette[6] || seven == reduced.palette[8]);
  EXPECT_EQ(shown.At(7, 0)[2], uint8_t(seven >> 16));
}

TEST(RectFrame, NothingToDrawGivesAnEmptyFrame) {
  Picture shown(2, 1, {0, 0, 0});
  TFrameChange change{{0, 0, 2, 1}, {1, 1}};
  Indexed reduced{2, 1, {0, 0}, {0x000000}};  // reduced to exactly what is shown
  TRectFrame out;
  MakeRectFrame(reduced.View(), 0, 0, &change, shown.Mutable(), out);
  EXPECT_TRUE(out.Empty());
}

double Distance(const uint8_t* bgr, uint32_t rgb) {
  const double db = bgr[0] - double(rgb & 0xFF), dg = bgr[1] - double((rgb >> 8) & 0xFF),
               dr = bgr[2] - double(rgb >> 16);
  return std::sqrt(db * db + dg * dg + dr * dr);
}

uint32_t Rgb(const uint8_t* bgr) { return uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0]; }

// A noisy frame over an older picture of it, reduced to a coarse table with
// dithering-like error; some pixels are rendered exactly. Pixels the rule lets
// keep the older colour or take a neighbouring entry may end up with more error
// than their reduced colour only by the slack, exact and unchanged pixels keep
// their colours, and the frame drawn over the older picture gives the picture
// the stage now shows.
TEST(RectFrame, SkipRuleRaisesNoPixelsErrorBeyondItsSlack) {
  const int w = 48, h = 32;
  const double slack = 6, palette_slack = 4;
  std::mt19937 random(5);
  std::uniform_int_distribution<int> noise(-6, 6);
  auto clamp = [](int v) { return uint8_t(std::clamp(v, 0, 255)); };
  Indexed reduced{w, h, std::vector<uint8_t>(size_t(w) * h), {}};
  for (int k = 0; k < 64; ++k)  // a 4 x 4 x 4 grid of colours
    reduced.palette.push_back(uint32_t((k & 3) * 80) << 16 | uint32_t(((k >> 2) & 3) * 80) << 8 | uint32_t((k >> 4) * 80));
  Picture source(w, h), before(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int r = 40 + 4 * x, g = 30 + 5 * y, b = 120 + 2 * (x - y);
      const bool exact = x % 7 == 0;
      const int k = exact ? (x + y) % 64 : 0;
      if (exact) {
        const uint32_t c = reduced.palette[size_t(k)];
        source.Set(x, y, {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
      } else {
        source.Set(x, y, {clamp(b + noise(random)), clamp(g + noise(random)), clamp(r + noise(random))});
      }
      const uint8_t* s = source.At(x, y);
      before.Set(x, y, {clamp(s[0] + noise(random)), clamp(s[1] + noise(random)), clamp(s[2] + 2)});
      // The entry nearest to the colour plus some dithering error.
      int best = 0;
      double best_distance = 1e9;
      const uint8_t jittered[3] = {clamp(s[0] + 2 * noise(random)), clamp(s[1] + 2 * noise(random)),
                                   clamp(s[2] + 2 * noise(random))};
      for (int e = 0; e < 64; ++e) {
        const double d = Distance(exact ? s : jittered, reduced.palette[size_t(e)]);
        if (d < best_distance) best_distance = d, best = e;
      }
      reduced.pixels[size_t(y) * w + x] = uint8_t(best);
    }
  }
  TFrameChange change{{0, 0, w, h}, std::vector<uint8_t>(size_t(w) * h, 1)};
  // An unchanged block, half of it showing a colour of the table (which the frame
  // may draw there as well as leave).
  for (int y = 10; y < 14; ++y)
    for (int x = 20; x < 30; ++x) {
      change.changed[size_t(y) * w + x] = 0;
      if (x < 25) before.Set(x, y, {0, 80, 160});
    }
  const TFrameChange marked = change;
  Picture shown = before;
  TRectFrame out;
  const TSkipRule rule{source.View(), slack, palette_slack};
  MakeRectFrame(reduced.View(), 0, 0, &change, shown.Mutable(), out, &rule);

  Picture drawn = before;  // the frame drawn over the older picture
  int left_alone = 0, other_entry = 0;
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const uint8_t index = out.pixels[size_t(y) * out.width + x];
      if (index == out.transparent_index) continue;
      const uint32_t c = out.colours.at(index);
      drawn.Set(out.left + x, out.top + y, {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    }
  EXPECT_EQ(drawn.bytes, shown.bytes);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!marked.Changed(x, y)) {
        ASSERT_EQ(Rgb(shown.At(x, y)), Rgb(before.At(x, y))) << x << "," << y << " was unchanged";
        continue;
      }
      const uint32_t mine = reduced.palette[reduced.pixels[size_t(y) * w + x]];
      const uint8_t* s = source.At(x, y);
      const uint32_t now = Rgb(shown.At(x, y));
      if (mine == Rgb(s)) {
        ASSERT_EQ(now, mine) << x << "," << y << " was exact";
        continue;
      }
      ASSERT_LE(Distance(s, now), Distance(s, mine) + std::max(slack, palette_slack) + 1e-9) << x << "," << y;
      if (now == Rgb(before.At(x, y)) && now != mine) {
        ++left_alone;
        EXPECT_FALSE(change.Changed(x, y)) << "left alone but still marked: " << x << "," << y;
      } else if (now != mine) {
        ++other_entry;
      }
    }
  }
  EXPECT_GT(left_alone, 0);
  EXPECT_GT(other_entry, 0);
}

}  // namespace
