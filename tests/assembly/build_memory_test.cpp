#include "assembly/build_memory.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t kMB = 1000 * 1000;

// The estimate follows what the build holds, not the constants behind it: a
// streamed build holds the same whatever the frame count, a build kept in
// memory grows by the same amount each frame, that amount follows the treated
// frame's area (crop, zoom or an exact size), more workers hold more and
// "Smaller Size" no less.
TEST(BuildMemory, TheEstimateFollowsTheTreatedFrameSizeAndWhatTheBuildHolds) {
  const TBuildHolding streamed{0, false}, two_workers{2, false}, in_memory{0, true};
  const auto estimate = [](const TFrameOptions& options, int frames, const TBuildHolding& holding) {
    return EstimateBuildBytes(1000, 1000, options, frames, holding);
  };
  // What one more frame adds to a build kept in memory.
  const auto per_frame = [&](const TFrameOptions& options) {
    const uint64_t fifty = estimate(options, 50, in_memory), hundred = estimate(options, 100, in_memory);
    EXPECT_EQ(hundred - fifty, fifty - estimate(options, 0, in_memory));
    return (hundred - fifty) / 50;
  };
  const TFrameOptions plain;
  EXPECT_EQ(estimate(plain, 1, streamed), estimate(plain, 5000, streamed));
  EXPECT_GT(per_frame(plain), 0u);
  EXPECT_GT(estimate(plain, 50, in_memory), estimate(plain, 50, streamed));
  EXPECT_GT(estimate(plain, 50, two_workers), estimate(plain, 50, streamed));
  TFrameOptions smaller = plain;
  smaller.smaller_size = true;
  EXPECT_GE(estimate(smaller, 50, streamed), estimate(plain, 50, streamed));

  struct Case {
    const char* what;
    int crop;  // on every side
    int zoom;
    int scaled;  // exact width and height, 0 for none
    uint64_t area_over_plain_quarters;  // the treated area, in quarters of the plain one
  };
  const Case cases[] = {
      {"cropped to 500 x 500", 250, 100, 0, 1},
      {"zoomed to 2000 x 2000", 0, 200, 0, 16},
      {"scaled to 500 x 500, the zoom ignored", 0, 300, 500, 1},
      {"a zoom that leaves no picture counts as none", 0, 0, 0, 4},
  };
  for (const Case& c : cases) {
    TFrameOptions options = plain;
    options.crop_left = options.crop_right = options.crop_top = options.crop_bottom = c.crop;
    options.zoom_percent = c.zoom;
    options.scaled_width = options.scaled_height = c.scaled;
    EXPECT_EQ(per_frame(options) * 4, per_frame(plain) * c.area_over_plain_quarters) << c.what;
    // A streamed build of a smaller frame holds less, of a larger one more.
    const uint64_t one = estimate(options, 1, streamed), plain_one = estimate(plain, 1, streamed);
    EXPECT_EQ(one < plain_one, c.area_over_plain_quarters < 4) << c.what;
    EXPECT_EQ(one > plain_one, c.area_over_plain_quarters > 4) << c.what;
  }

  // What cannot fit: frames of 8000 x 8000 zoomed to 40000 x 40000 need tens of
  // gigabytes even streamed; 50 frames of 8000 x 8000 kept as GIF bytes, gigabytes.
  TFrameOptions huge;
  huge.zoom_percent = 500;
  EXPECT_GT(EstimateBuildBytes(8000, 8000, huge, 1, streamed), 15000 * kMB);
  EXPECT_GT(EstimateBuildBytes(8000, 8000, TFrameOptions{}, 50, in_memory), 6000 * kMB);
}

TEST(BuildMemory, ABuildLargerThanTheFreeMemoryIsRefusedWithBothSizes) {
  EXPECT_FALSE(CheckBuildFits(100, 100));
  EXPECT_FALSE(CheckBuildFits(uint64_t{1} << 50, std::nullopt));  // nothing known: no refusal
  const auto refusal = CheckBuildFits(7200 * kMB, 3700 * kMB);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(*refusal, "the animation would need about 7.2 GB of memory, but only about 3.7 GB is free");

  const std::pair<uint64_t, const char*> sizes[] = {
      {999, "999 bytes"}, {1500, "1.5 kB"}, {820 * kMB, "820 MB"}, {uint64_t{1} << 40, "1.1 TB"}};
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(ByteSizeText(bytes), text);
}

TEST(BuildMemory, TheFreeMemoryOfThisMachineCanBeRead) {
  const auto available = AvailableMemoryBytes();
  ASSERT_TRUE(available);
  EXPECT_GT(*available, 0u);
}

}  // namespace
