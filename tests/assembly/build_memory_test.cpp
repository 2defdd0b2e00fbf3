#include "assembly/build_memory.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t kMB = 1000 * 1000;

TEST(BuildMemory, TheEstimateFollowsTheTreatedFrameSizeAndWhatTheBuildHolds) {
  struct Case {
    const char* what;
    int crop;  // on every side
    const char* zoom;
    bool smaller_size;
    int frames;
    TBuildHolding holding;
    uint64_t bytes;
  };
  // 1000 x 1000 video: 16 MB of work at the video's size; per treated pixel
  // 8 bytes for each frame in treatment and 2 for each in encoding (one more
  // than in treatment: the frame held back); the stage between frames 10 in
  // either mode; a GIF in memory 2 for every frame.
  const TBuildHolding streamed{0, false}, two_workers{2, false}, in_memory{0, true};
  const Case cases[] = {
      {"one frame", 0, "100", false, 1, streamed, 16 * kMB + 8 * kMB + 4 * kMB + 10 * kMB},
      {"streamed frames do not add up", 0, "100", false, 5000, streamed, 16 * kMB + 8 * kMB + 4 * kMB + 10 * kMB},
      {"two workers", 0, "100", false, 50, two_workers, 16 * kMB + 24 * kMB + 8 * kMB + 10 * kMB},
      {"smaller size", 0, "100", true, 50, streamed, 16 * kMB + 12 * kMB + 10 * kMB},
      {"in memory", 0, "100", false, 50, in_memory, 16 * kMB + 12 * kMB + 10 * kMB + 100 * kMB},
      {"cropped to 500 x 500", 250, "100", false, 50, in_memory, 16 * kMB + 3 * kMB + 2500 * 1000 + 25 * kMB},
      {"zoomed to 2000 x 2000", 0, "200", false, 50, in_memory, 16 * kMB + 48 * kMB + 40 * kMB + 400 * kMB},
      {"a zoom that is no number counts as none", 0, "abc", false, 1, streamed, 16 * kMB + 12 * kMB + 10 * kMB},
  };
  for (const Case& c : cases) {
    TFrameOptions options;
    options.crop_left = options.crop_right = options.crop_top = options.crop_bottom = c.crop;
    options.zoom_text = c.zoom;
    options.smaller_size = c.smaller_size;
    EXPECT_EQ(EstimateBuildBytes(1000, 1000, options, c.frames, c.holding), c.bytes) << c.what;
  }
  // What cannot fit: frames of 8000 x 8000 zoomed to 40000 x 40000 need tens of
  // gigabytes even streamed; 50 frames of 8000 x 8000 kept as GIF bytes, gigabytes.
  TFrameOptions zoomed;
  zoomed.zoom_text = "500";
  EXPECT_GT(EstimateBuildBytes(8000, 8000, zoomed, 1, streamed), 15000 * kMB);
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
