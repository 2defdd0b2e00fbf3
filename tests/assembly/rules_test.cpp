#include <gtest/gtest.h>

#include <vector>

#include "assembly/build_text.h"
#include "assembly/frame_marks.h"
#include "assembly/option_text.h"
#include "platform/exceptions.h"

namespace {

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
  EXPECT_EQ(list.IncludedCount(), 1);
  SetExcluded(list, {1, 2}, false);  // restoring an unmarked frame changes nothing
  EXPECT_EQ(FrameItemCaption(list.frames[1]), "2 (0:00:00.5ms)");
  EXPECT_EQ(FrameItemCaption(list.frames[2]), "3 (0:00:00.7ms)");
  // A caption that merely contains the mark's text does not exclude its frame.
  TFrameEntry odd;
  odd.caption = "[X] files";
  list.frames.push_back(odd);
  EXPECT_EQ(list.IncludedCount(), 3);
}

TEST(FrameListRules, BuildOrder) {
  struct Case {
    int count;
    TFrameOrder order;
    std::vector<int> walk;
  };
  const Case cases[] = {
      {4, TFrameOrder::Forward, {0, 1, 2, 3}},
      {4, TFrameOrder::Reverse, {3, 2, 1, 0}},
      {4, TFrameOrder::PingPong, {0, 1, 2, 3, 2, 1}},
      {2, TFrameOrder::PingPong, {0, 1}},
      {1, TFrameOrder::PingPong, {0}},
      {0, TFrameOrder::Reverse, {}},
  };
  for (const Case& c : cases) {
    TFrameList list;
    list.frames.resize(c.count);
    list.order = c.order;
    EXPECT_EQ(BuildOrder(list), c.walk) << c.count << " " << static_cast<int>(c.order);
  }
}

TEST(FrameListRules, DelayFollowsFrameTimeAndSpeed) {
  struct Case {
    int32_t latency, delay_ms;
    int speed;
    int delay;
  };
  const Case cases[] = {
      {250, 0, 100, 25}, {25, 0, 100, 2}, {5000, 0, 100, 500},  // latency div 10
      {250, 0, 200, 12}, {250, 0, 50, 50},                      // the speed scales it
      {250, 700, 100, 70}, {250, 700, 400, 17},                 // the frame's own time
      {25, 0, 400, 2}, {250, 5, 100, 2},                        // never below 2
      {250, 1000000, 100, 65535},                               // nor above 65535
  };
  for (const Case& c : cases) {
    TFrameList list;
    list.speed_percent = c.speed;
    TFrameEntry frame;
    frame.delay_ms = c.delay_ms;
    EXPECT_EQ(FrameDelay(list, frame, c.latency), c.delay) << c.latency << " " << c.delay_ms << " " << c.speed;
  }
}

TEST(ZoomText, BuildReadsTheTextItself) {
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
  EXPECT_EQ(ZoomedSide(321, 50), 160);
  EXPECT_EQ(ZoomedSide(320, 5), 16);
}

TEST(ZoomText, SpinEditValuesFallBackToTheMinimum) {
  EXPECT_EQ(SpinEditValue("", 5), 5);
  EXPECT_EQ(SpinEditValue("abc", 0), 0);
  EXPECT_EQ(SpinEditValue("-20", 0), -20);
  EXPECT_EQ(SpinEditValue("99999999999", 25), 25);
  EXPECT_EQ(SpinEditValue("250", 25), 250);
}

TEST(BuildText, DelayAndProgress) {
  EXPECT_EQ(DelayOfLatency(25), 2);
  EXPECT_EQ(DelayOfLatency(250), 25);
  EXPECT_EQ(DelayOfLatency(5000), 500);
  EXPECT_EQ(BuildProgressText(9, 10), "9/10 90%");
  EXPECT_EQ(BuildProgressText(0, 3), "0/3 0%");
  EXPECT_EQ(BuildProgressText(2, 3), "2/3 66%");
}

}  // namespace
