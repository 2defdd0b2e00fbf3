/*
 * Checks byte-size parsing and display, and the size search used by --max-size. ParseByteSize
 * turns text into a byte count or nothing, and ByteSizeText formats a count back. SizeLadder
 * builds a list of settings (tolerance, lossy, zoom), starting from the user's own and bounded by
 * the frame side. SearchSize walks that ladder with a callback that reports the bytes each step
 * gives, and returns whether a step fitted, its size and the number of tries.
 */
#include "cli/size_search.h"

#include <gtest/gtest.h>

#include "cli/byte_size.h"

namespace {

TEST(SizeSearch, ByteSizes) {
  const std::pair<const char*, int64_t> good[] = {
      {"100000", 100000},        {"2MB", 2000000},          {"2MiB", 2 * 1024 * 1024}, {"2M", 2 * 1024 * 1024},
      {"500k", 500 * 1024},      {"500kB", 500000},         {"500KB", 500000},         {"1.5M", 3 * 512 * 1024},
      {"1G", 1 << 30},           {"1GB", 1000000000},       {"64KiB", 65536},          {"800B", 800},
  };
  // A suffix without "B" or with "iB" is binary (2M = 2097152, 1.5M = 1572864); kB, KB, MB and GB
  // are SI.
  for (const auto& [text, bytes] : good) EXPECT_EQ(ParseByteSize(text), bytes) << text;
  for (const char* text : {"", "0", "-1M", "2X", "M", "2mb", "2 MB", "nan", "0.0001", "1e6", "0x10", ".", "2MiBs"})
    EXPECT_FALSE(ParseByteSize(text)) << text;
  const std::pair<int64_t, const char*> shown[] = {
      {812, "812 B"}, {812345, "812 KB"}, {999999, "1.0 MB"}, {1234567, "1.2 MB"}, {3400000000, "3.4 GB"}};
  for (const auto& [bytes, text] : shown) EXPECT_EQ(ByteSizeText(bytes), text) << bytes;
}

TEST(SizeSearch, LadderGoesFromTheUsersSettingsToTheSmallestFrames) {
  // The braces give tolerance, lossy and zoom in that order; 480 is the frame side, which limits
  // how far zoom may fall.
  const std::vector<TSizeSettings> ladder = SizeLadder({12, 0, 100}, 480);
  ASSERT_GE(ladder.size(), 10u);
  EXPECT_EQ(ladder.front().tolerance, 12);
  EXPECT_EQ(ladder.front().lossy, 0);
  EXPECT_EQ(ladder.front().zoom, 100);
  for (size_t i = 1; i < ladder.size(); ++i) {
    // Each step gives up something, and never takes anything back.
    EXPECT_GE(ladder[i].tolerance, ladder[i - 1].tolerance);
    EXPECT_GE(ladder[i].lossy, ladder[i - 1].lossy);
    EXPECT_LE(ladder[i].zoom, ladder[i - 1].zoom);
    EXPECT_GE(ladder[i].zoom, 5);
  }
  EXPECT_LT(ladder.back().zoom, 50);
}

// Frames of a few pixels cannot shrink far: no step may leave them without one.
TEST(SizeSearch, TinyFramesKeepAPixelOnEveryStep) {
  const struct {
    int side;
    int smallest_zoom;  // 0: no zoom step at all
  } cases[] = {{1, 0}, {8, 20}, {20, 10}};
  for (const auto& c : cases) {
    const std::vector<TSizeSettings> ladder = SizeLadder({4, 0, 100}, c.side);
    const TSizeSettings& last = ladder.back();
    EXPECT_EQ(last.zoom, c.smallest_zoom ? c.smallest_zoom : 100) << c.side;
    // Zoom is an integer percentage of the side: 8 at 20 % and 20 at 10 % both leave at least one
    // pixel, and a 1-pixel side gets no zoom step.
    EXPECT_GE(c.side * last.zoom / 100, 1) << c.side;
    EXPECT_EQ(last.lossy, 64) << c.side;  // the other steps stay
  }
}

TEST(SizeSearch, TheUsersSettingsFirstThenHalvingFindsTheFirstStepThatFits) {
  const std::vector<TSizeSettings> ladder = SizeLadder({0, 0, 100}, 480);
  // Sizes fall along the ladder: step i gives 1000 - 10 i bytes.
  for (size_t first_fit = 0; first_fit <= ladder.size(); ++first_fit) {
    std::vector<size_t> tried;
    // Sizes fall by 10 per step, so this limit makes step first_fit the first that fits; first_fit
    // equal to the ladder size puts the limit below every step.
    const int64_t limit = 1000 - 10 * int64_t(first_fit);
    const TSizeChoice choice = SearchSize(ladder, limit, [&](const TSizeSettings& step) {
      for (size_t i = 0; i < ladder.size(); ++i) {
        const TSizeSettings& s = ladder[i];
        if (s.tolerance == step.tolerance && s.lossy == step.lossy && s.zoom == step.zoom) {
          tried.push_back(i);
          return 1000 - 10 * int64_t(i);
        }
      }
      return int64_t{0};
    });
    ASSERT_FALSE(tried.empty());
    EXPECT_EQ(tried.front(), 0u) << "the user's own settings come first";
    // One try with the user's settings, then halving over the rest, stays within six tries.
    EXPECT_LE(tried.size(), 6u) << first_fit;
    EXPECT_EQ(choice.tries, int(tried.size())) << first_fit;
    if (first_fit == 0) {
      EXPECT_EQ(tried.size(), 1u) << "a first try that fits ends the search";
    }
    if (first_fit == ladder.size()) {
      EXPECT_FALSE(choice.fits);
      EXPECT_EQ(tried.back(), ladder.size() - 1) << "nothing fits: the smallest was tried";
      continue;
    }
    EXPECT_TRUE(choice.fits) << first_fit;
    EXPECT_EQ(choice.bytes, limit) << first_fit;
  }
}

}  // namespace
