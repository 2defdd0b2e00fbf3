/*
 * Table-driven checks of the frame list and build rules. They cover the "[X]" exclusion mark
 * carried in each caption, the GIF delay worked out from latency, speed and a frame's own time,
 * the reading of zoom and spin edit text, the progress text, and the play orders with their scaled
 * delays. Each test builds plain values and compares the answers directly, so no window or file is
 * involved.
 */
#include <gtest/gtest.h>

#include <vector>

#include "assembly/build_text.h"
#include "assembly/frame_edits.h"
#include "assembly/frame_marks.h"
#include "assembly/option_text.h"
#include "platform/exceptions.h"

namespace {

// Exclusion is read back from the caption, so the "[X]" prefix must be added only once and dropped
// exactly on restore.
TEST(FrameListRules, ExclusionIsAFlagTheCaptionShows) {
  TFrameList list;
  for (const char* caption : {"1 (0:00:00.2ms)", "2 (0:00:00.5ms)", "3 (0:00:00.7ms)"}) {
    TFrameEntry entry;
    entry.caption = caption;
    list.frames.push_back(entry);
  }
  SetExcluded(list, {0, 2, 7, -1}, true);  // rows outside the list are ignored
  SetExcluded(list, {0}, true);            // the mark is never doubled
  EXPECT_EQ(FrameItemCaption(list.frames[0]), "[X]1 (0:00:00.2ms)");
  EXPECT_EQ(FrameItemCaption(list.frames[1]), "2 (0:00:00.5ms)");
  EXPECT_EQ(FrameItemCaption(list.frames[2]), "[X]3 (0:00:00.7ms)");
  // Frames 0 and 2 are marked, which leaves only row 1 counted and listed.
  EXPECT_EQ(list.IncludedCount(), 1);
  EXPECT_EQ(IncludedFrames(list), std::vector<int>{1});
  SetExcluded(list, {1, 2}, false);  // restoring an unmarked frame changes nothing
  EXPECT_EQ(FrameItemCaption(list.frames[1]), "2 (0:00:00.5ms)");
  EXPECT_EQ(FrameItemCaption(list.frames[2]), "3 (0:00:00.7ms)");
  // A caption that merely contains the mark's text does not exclude its frame.
  TFrameEntry odd;
  odd.caption = "[X] files";
  list.frames.push_back(odd);
  // Frame 0 is still excluded while rows 1 and 2 are restored, and the new caption only starts
  // with "[X] " rather than the mark itself, so the count is 2 + 1 = 3.
  EXPECT_EQ(list.IncludedCount(), 3);
}

TEST(FrameListRules, DelayFollowsFrameTimeAndSpeed) {
  struct Case {
    int32_t latency, delay_ms;
    int speed;
    int delay;
  };
  // Results truncate rather than round: 25 * 100 / 200 = 12.5 gives 12, and a frame time of 700 ms
  // at 400 % gives 17.5, kept as 17.
  const Case cases[] = {
      {250, 0, 100, 25}, {25, 0, 100, 2}, {5000, 0, 100, 500},  // latency div 10
      {250, 0, 200, 12}, {250, 0, 50, 50},                      // the speed scales it
      {250, 700, 100, 70}, {250, 700, 400, 17},                 // the frame's own time
      {25, 0, 400, 2},                                          // never below 2 when scaled
      {250, 1000000, 100, 65535},                               // nor above 65535
  };
  for (const Case& c : cases) {
    TFrameList list;
    list.speed_percent = c.speed;
    TFrameEntry frame;
    frame.delay_ms = c.delay_ms;
    EXPECT_EQ(FrameDelay(list, frame, c.latency), c.delay) << c.latency << " " << c.delay_ms << " " << c.speed;
  }
  // File names are one-based, so index 9 is frame10.bmp.
  EXPECT_EQ(FrameFileName(0), "frame1.bmp");
  EXPECT_EQ(FrameFileName(9), "frame10.bmp");
}

TEST(ZoomText, BuildReadsTheTextItself) {
  // Only the text "100" means no zoom, and a single space counts as empty, yet two spaces below
  // are refused as not an integer.
  EXPECT_EQ(BuildZoomPercent(""), std::nullopt);
  EXPECT_EQ(BuildZoomPercent(" "), std::nullopt);
  EXPECT_EQ(BuildZoomPercent("100"), std::nullopt);
  EXPECT_EQ(BuildZoomPercent("50"), 50);
  EXPECT_EQ(BuildZoomPercent("500"), 500);
  EXPECT_EQ(BuildZoomPercent("0100"), 100);  // not the text "100": a zoom of 100 %
  for (const char* bad : {"abc", "5x", "  ", "1.5"}) {
    try {
      BuildZoomPercent(bad);
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), NotAnIntegerMessage(bad));
    }
  }
  // Sides truncate: 321 * 50 / 100 = 160.5 gives 160.
  EXPECT_EQ(ZoomedSide(321, 50), 160);
  EXPECT_EQ(ZoomedSide(320, 5), 16);
}

TEST(ZoomText, SpinEditValuesFallBackToTheMinimum) {
  // The minimum is returned only when the text is not an int, here empty, letters, or too large
  // for 32 bits. A parsed value below the minimum, such as -20, is returned as it is.
  EXPECT_EQ(SpinEditValue("", 5), 5);
  EXPECT_EQ(SpinEditValue("abc", 0), 0);
  EXPECT_EQ(SpinEditValue("-20", 0), -20);
  EXPECT_EQ(SpinEditValue("99999999999", 25), 25);
  EXPECT_EQ(SpinEditValue("250", 25), 250);
}

TEST(BuildText, DelayAndProgress) {
  // Latency in milliseconds is divided by 10 with truncation, so 25 ms becomes 2.
  EXPECT_EQ(DelayOfLatency(25), 2);
  EXPECT_EQ(DelayOfLatency(250), 25);
  EXPECT_EQ(DelayOfLatency(5000), 500);
  // The percentage truncates: 2 of 3 is 66.6 %, shown as 66%.
  EXPECT_EQ(BuildProgressText(9, 10), "9/10 90%");
  EXPECT_EQ(BuildProgressText(0, 3), "0/3 0%");
  EXPECT_EQ(BuildProgressText(2, 3), "2/3 66%");
}

TEST(FrameEdits, PlayOrder) {
  using V = std::vector<int>;
  struct Case {
    V included;
    TFrameOrder order;
    V shown;
  };
  // Ping-pong plays forward and then back without repeating either end. Two frames give just the
  // forward pass, and one frame plays once.
  const Case cases[] = {
      {{0, 2, 3}, TFrameOrder::Forward, {0, 2, 3}},
      {{0, 2, 3}, TFrameOrder::Reverse, {3, 2, 0}},
      {{0, 1, 2, 3}, TFrameOrder::PingPong, {0, 1, 2, 3, 2, 1}},  // neither end twice in a row
      {{4, 7}, TFrameOrder::PingPong, {4, 7}},
      {{5}, TFrameOrder::PingPong, {5}},
      {{}, TFrameOrder::Reverse, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlayOrder(c.included, c.order), c.shown);
    // PlayedCount works from the count and order alone, and it must agree with the length of the
    // sequence PlayOrder builds.
    EXPECT_EQ(PlayedCount(static_cast<int>(c.included.size()), c.order), static_cast<int>(c.shown.size()));
  }
}

TEST(FrameEdits, ScaledDelay) {
  struct Case {
    int latency_ms, speed, delay;
  };
  // Away from 100 % the result never drops below 2 (25 ms at 400 % would be 0.625). At 100 % it is
  // the plain latency / 10, so 10 ms gives 1.
  const Case cases[] = {
      {250, 100, 25}, {255, 100, 25}, {250, 200, 12}, {250, 25, 100},
      {250, 400, 6},  {25, 400, 2},   {5000, 25, 2000}, {10, 100, 1},  // 100 % keeps the plain rule
  };
  for (const Case& c : cases) EXPECT_EQ(ScaledDelay(c.latency_ms, c.speed), c.delay) << c.latency_ms << " " << c.speed;
}

}  // namespace
