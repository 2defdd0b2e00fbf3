/*
 * Checks the capture range rules: how many frames a start, end and latency give, the two-line
 * range text, the caption and seek position of each frame, and the limits with their exact
 * messages. It also checks how the start and end marks push each other, and the arrow position on
 * the track bar. All times are milliseconds, and seek positions are 100 ns units.
 */
#include <gtest/gtest.h>

#include "capture/range_marks.h"
#include "capture/range_text.h"

namespace {

TEST(RangeText, CountsFramesAndDropsTheRemainder) {
  struct Case {
    int32_t start, end, latency, count;
    const char* text;
  };
  // The count is (end - start) / latency truncated, so 1100 / 250 = 4.4 gives 4. The bracketed
  // duration is end - start, not count * latency, so 0:00:01.1 is shown.
  const Case cases[] = {
      {0, 1000, 250, 4, "0:00:00.0 <-->0:00:01.0\n[4Frames,0:00:01.0]"},
      {0, 1100, 250, 4, "0:00:00.0 <-->0:00:01.1\n[4Frames,0:00:01.1]"},
      {1000, 3500, 250, 10, "0:00:01.0 <-->0:00:03.5\n[10Frames,0:00:02.5]"},
      {1000, 3500, 100, 25, "0:00:01.0 <-->0:00:03.5\n[25Frames,0:00:02.5]"},
      {2000, 2000, 250, 0, "0:00:02.0 <-->0:00:02.0\n[0Frames,0:00:00.0]"},
      {0, 12500, 25, 500, "0:00:00.0 <-->0:00:12.5\n[500Frames,0:00:12.5]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrameCountOf(c.start, c.end, c.latency), c.count) << c.text;
    EXPECT_EQ(RangeText(c.start, c.end, c.latency), c.text);
  }
}

// A latency of zero or below yields no frames instead of dividing, and the range check reports it
// with its own message.
TEST(RangeText, LatencyNotPositiveCountsNoFrames) {
  EXPECT_EQ(FrameCountOf(0, 1000, 0), 0);
  EXPECT_EQ(FrameCountOf(0, 1000, -25), 0);
  EXPECT_EQ(CheckCaptureRange(0, 1000, 0), std::optional<std::string>(kBadLatencyMessage));
}

TEST(RangeText, FramesAreTakenAtTheStartOfTheirIntervalAndCaptionedWithThatTime) {
  const char* captions[] = {"1 (0:00:00.000)", "2 (0:00:00.250)", "3 (0:00:00.500)", "4 (0:00:00.750)"};
  for (int n = 1; n <= 4; ++n) {
    // Frame n seeks to (start + (n - 1) * latency) * 10000. Captions carry milliseconds to three
    // decimals, while the range text shows tenths.
    EXPECT_EQ(FrameSeekUnits(0, n, 250), int64_t{(n - 1) * 250} * 10000);
    EXPECT_EQ(FrameCaption(n, 0, 250), captions[n - 1]);
  }
  EXPECT_EQ(FrameCaption(1, 1000, 250), "1 (0:00:01.000)");  // taken at 1.0 s, not at the interval's end
  // 3,599,975 + 2 * 25 = 3,600,025 ms, which is 1 h and 25 ms; hours are not wrapped.
  EXPECT_EQ(FrameCaption(3, 3'599'975, 25), "3 (1:00:00.025)");
  // 64-bit arithmetic: a late start does not wrap.
  EXPECT_EQ(FrameSeekUnits(2'000'000'000, 2, 5000), int64_t{2'000'005'000} * 10000);
}

TEST(CaptureRange, LimitsAndTheirMessages) {
  struct Case {
    int32_t start, end, latency;
    const char* message;  // nullptr: the capture may run
  };
  // The limit is 500 frames: 125249 ms at 250 gives 500.996, so 500, while 125250 gives 501. Equal
  // marks are refused, yet marks 100 ms apart pass with 0 frames.
  const Case cases[] = {
      {0, 500 * 250, 250, nullptr},
      {0, 500 * 250 + 249, 250, nullptr},
      {0, 501 * 250, 250, kTooManyFramesMessage},
      {1000, 1000, 250, kIncorrectRangeMessage},
      {1000, 1100, 250, nullptr},  // 0 frames but the marks are in order
      {3000, 1000, 250, kIncorrectRangeMessage},
  };
  for (const Case& c : cases) {
    const auto message = CheckCaptureRange(c.start, c.end, c.latency);
    if (c.message) {
      ASSERT_TRUE(message) << c.start << ".." << c.end;
      EXPECT_EQ(*message, c.message);
    } else {
      EXPECT_FALSE(message) << *message;
    }
  }
  EXPECT_STREQ(kTooManyFramesMessage,
               "Frames more than 500, please change [set start] and [set end] again !");
  EXPECT_STREQ(kIncorrectRangeMessage, "Incorrect Start and End positions !");
}

// Setting one mark past the other moves the other mark to the same position, so start never lies
// after end.
TEST(RangeMarks, AMarkSetPastTheOtherDragsItAlong) {
  TRangeMarks marks;
  marks.SetStart(1000);
  EXPECT_EQ(marks.endpos, 1000);
  marks.SetEnd(3500);
  EXPECT_EQ(marks.startpos, 1000);
  marks.SetStart(4000);
  EXPECT_EQ(marks.startpos, 4000);
  EXPECT_EQ(marks.endpos, 4000);
  EXPECT_EQ(RangeText(marks.startpos, marks.endpos, 250), "0:00:04.0 <-->0:00:04.0\n[0Frames,0:00:00.0]");
  marks.SetEnd(500);
  EXPECT_EQ(marks.startpos, 500);
  EXPECT_EQ(marks.endpos, 500);
  // Positions in 100 ns units are truncated to milliseconds: 12,345,678 gives 1234.
  EXPECT_EQ(PositionToMs(12'345'678), 1234);
}

TEST(RangeMarks, ArrowPositionGuardsAnEmptyTrackBar) {
  // 50 * 229 / 100 + 24 = 138. With the third argument 0, only the offset 24 comes back, with no
  // division by zero.
  EXPECT_EQ(MarkArrowX(50, 249, 100, 24), 50 * 229 / 100 + 24);
  EXPECT_EQ(MarkArrowX(0, 249, 0, 24), 24);
}

}  // namespace
