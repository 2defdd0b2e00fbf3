#include "cli/size_search.h"

#include <gtest/gtest.h>

namespace {

TEST(SizeSearch, ByteSizes) {
  const std::pair<const char*, int64_t> good[] = {
      {"2M", 2 * 1024 * 1024}, {"500k", 500 * 1024}, {"1.5M", 3 * 512 * 1024}, {"100000", 100000}, {"1G", 1 << 30}};
  for (const auto& [text, bytes] : good) EXPECT_EQ(ParseByteSize(text), bytes) << text;
  for (const char* text : {"", "0", "-1M", "2X", "M", "2MB", "nan", "0.0001"}) EXPECT_FALSE(ParseByteSize(text)) << text;
}

TEST(SizeSearch, LadderGoesFromTheUsersSettingsToTheSmallestFrames) {
  const std::vector<TSizeSettings> ladder = SizeLadder({12, 0, 100});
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

TEST(SizeSearch, HalvingFindsTheFirstStepThatFits) {
  const std::vector<TSizeSettings> ladder = SizeLadder({0, 0, 100});
  // Sizes fall along the ladder: step i gives 1000 - 10 i bytes.
  for (size_t first_fit = 0; first_fit <= ladder.size(); ++first_fit) {
    int builds = 0;
    const int64_t limit = 1000 - 10 * int64_t(first_fit);
    const TSizeChoice choice = SearchSize(ladder, limit, [&](const TSizeSettings& step) {
      ++builds;
      for (size_t i = 0; i < ladder.size(); ++i) {
        const TSizeSettings& s = ladder[i];
        if (s.tolerance == step.tolerance && s.lossy == step.lossy && s.zoom == step.zoom) return 1000 - 10 * int64_t(i);
      }
      return int64_t{0};
    });
    EXPECT_LE(builds, 6) << first_fit;
    if (first_fit == ladder.size()) {
      EXPECT_FALSE(choice.fits);
      continue;
    }
    EXPECT_TRUE(choice.fits) << first_fit;
    EXPECT_EQ(choice.bytes, limit) << first_fit;
  }
}

}  // namespace
