/*
 * Checks the timing rules of a screen recording from the microsecond time of each kept picture.
 * KeepsPicture drops a picture that comes too close after the last one, DroppedFrames counts the
 * frames the kept ones fall short of, and DelaysOfTimes turns the times into GIF delays in whole
 * hundredths whose total follows the recording.
 */
#include "capture/recording_times.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

constexpr int64_t k25fps = 40000;  // microseconds between frames

TEST(RecordingTimes, PicturesOfACatchUpAreSkippedAndGapsCountAsDropped) {
  EXPECT_TRUE(KeepsPicture(0, 40000, k25fps));
  EXPECT_TRUE(KeepsPicture(0, 20000, k25fps));
  // A picture 1 ms after the last is skipped, while one 20 ms after, half an interval, is kept.
  EXPECT_FALSE(KeepsPicture(160000, 161000, k25fps));  // back to back after a stall

  struct Case {
    const char* name;
    std::vector<int64_t> times;
    int dropped;
  };
  // Dropped frames are the frames the last time implies, minus those kept. For example, 240000 /
  // 40000 + 1 = 7 expected, with 4 kept, gives 3.
  const Case cases[] = {
      {"nothing kept", {}, 0},
      {"one picture", {0}, 0},
      {"steady", {0, 40000, 80000, 120000}, 0},
      {"steady with jitter", {0, 41000, 79000, 121500, 160000}, 0},
      {"a stall of three frames", {0, 40000, 200000, 240000}, 3},
      {"every other frame", {0, 80000, 160000, 240000}, 3},
  };
  for (const Case& c : cases) {
    const int64_t last = c.times.empty() ? 0 : c.times.back();
    EXPECT_EQ(DroppedFrames(static_cast<int>(c.times.size()), last, k25fps), c.dropped) << c.name;
  }
}

TEST(RecordingTimes, DelaysAreWholeHundredthsThatAddUpToTheRecording) {
  struct Case {
    const char* name;
    int64_t interval;
    std::vector<int64_t> times;
    std::vector<int32_t> delays;
  };
  const Case cases[] = {
      {"steady", k25fps, {0, 40000, 80000}, {40, 40, 40}},
      // 33.3 ms frames: 3 or 4 hundredths, so that three frames last 10.
      {"30 fps", 33333, {0, 33333, 66667, 100000}, {30, 40, 30, 30}},
      {"a stall", k25fps, {0, 40000, 200000}, {40, 160, 40}},
      {"close pictures never get no delay", k25fps, {0, 21000, 42000}, {20, 20, 40}},
  };
  for (const Case& c : cases) EXPECT_EQ(DelaysOfTimes(c.times, c.interval), c.delays) << c.name;
  // Long recordings keep their length: 1000 frames of 30 fps last 1000 * 33.3 ms.
  std::vector<int64_t> times;
  for (int i = 0; i < 1000; ++i) times.push_back(int64_t(i) * 1000000 / 30);
  const std::vector<int32_t> delays = DelaysOfTimes(times, 33333);
  // The last delay is left out of the sum: frame 999 starts at exactly 33,300,000 us, and the sum
  // of the delays before it must match that.
  EXPECT_EQ(std::accumulate(delays.begin(), delays.end() - 1, 0), 33300);
}

}  // namespace
