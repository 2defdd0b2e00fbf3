#include "assembly/build_memory.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t kMB = 1000 * 1000;

TEST(BuildMemory, TheEstimateFollowsTheTreatedFrameSizeAndTheFrameCount) {
  struct Case {
    const char* what;
    int crop;  // on every side
    const char* zoom;
    int frames;
    uint64_t bytes;
  };
  // 1000 x 1000 video: 16 MB of work at the video's size, then per treated
  // pixel 8 bytes of work and 2 bytes for every frame kept.
  const Case cases[] = {
      {"no frame", 0, "100", 0, 16 * kMB + 8 * kMB},
      {"one frame", 0, "100", 1, 16 * kMB + 8 * kMB + 2 * kMB},
      {"fifty frames", 0, "100", 50, 16 * kMB + 8 * kMB + 100 * kMB},
      {"cropped to 500 x 500", 250, "100", 50, 16 * kMB + 2 * kMB + 25 * kMB},
      {"zoomed to 2000 x 2000", 0, "200", 50, 16 * kMB + 32 * kMB + 400 * kMB},
      {"a zoom that is no number counts as none", 0, "abc", 1, 16 * kMB + 8 * kMB + 2 * kMB},
  };
  for (const Case& c : cases) {
    TFrameOptions options;
    options.crop_left = options.crop_right = options.crop_top = options.crop_bottom = c.crop;
    options.zoom_text = c.zoom;
    EXPECT_EQ(EstimateBuildBytes(1000, 1000, options, c.frames), c.bytes) << c.what;
  }
  // The case that ran out of memory: 50 frames of 8000 x 8000 need gigabytes.
  EXPECT_GT(EstimateBuildBytes(8000, 8000, TFrameOptions{}, 50), 6000 * kMB);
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
