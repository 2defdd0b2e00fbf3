#include "gif/painter_timing.h"

#include <gtest/gtest.h>

namespace {

using painter_timing::FrameWaitTimer;
using painter_timing::NextFrameDelay;

TEST(PainterTiming, FrameDelays) {
  struct Case {
    bool hasControl;
    uint16_t delay;
    bool synchronous;
    int expected;
  };
  const Case cases[] = {
      {false, 0, false, 10},       {false, 50, true, 10},    {true, 0, false, 10},
      {true, 1, false, 3},         {true, 2, true, 3},       {true, 3, false, 3},
      {true, 5000, false, 5000},   {true, 5000, true, 1000}, {true, 1000, true, 1000},
      {true, 65535, false, 65535},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NextFrameDelay(c.hasControl, c.delay, c.synchronous), c.expected)
        << "control " << c.hasControl << " delay " << c.delay << " sync " << c.synchronous;
}

TEST(PainterTiming, WaitsScaleWithDelayAndSpeed) {
  struct Case {
    int delay;
    int speed;
    bool threaded;
    int32_t expected;
  };
  const Case cases[] = {
      {3, 100, true, 36},         {10, 100, true, 120},  {5000, 100, true, 60000},
      {1000, 100, false, 12000},  {10, 200, true, 60},   {3, 200, true, 18},
      {10, 50, true, 240},        {10, 33, true, 364},   {10, 0, true, -1},
      {10, -100, true, -1},       {10, 0, false, 12000}, {10, -5, false, 12000},
      {65535, 1, true, 78642000},
  };
  for (const Case& c : cases) {
    FrameWaitTimer timer;
    timer.Start(1000);
    EXPECT_EQ(timer.Compute(c.delay, 1000, c.speed, c.threaded), c.expected)
        << "delay " << c.delay << " speed " << c.speed;
  }
}

TEST(PainterTiming, HalfTheOverrunComesOffTheNextWait) {
  FrameWaitTimer timer;
  timer.Start(0);
  EXPECT_EQ(timer.Compute(10, 0, 100, true), 120);
  // The wait of 120 ms took 160: 40 ms late, 20 come off the next wait.
  EXPECT_EQ(timer.Compute(10, 160, 100, true), 100);
  EXPECT_EQ(timer.LastWait(), 100);
  // Early by 30 ms: the next wait grows by 15.
  EXPECT_EQ(timer.Compute(10, 230, 100, true), 135);
  // Halving truncates toward zero: 3 ms late takes 1 off.
  EXPECT_EQ(timer.Compute(10, 368, 100, true), 119);
  // At 200 % the corrected wait is halved too: (120 - 10) * 100 / 200.
  EXPECT_EQ(timer.Compute(10, 507, 200, true), 55);
  // A long stall makes the wait negative rather than wrapping.
  EXPECT_EQ(timer.Compute(10, 10000, 100, true), 120 - (10000 - 507 - 55) / 2);
}

TEST(PainterTiming, WakingEarlyForgetsTheLastWait) {
  FrameWaitTimer timer;
  timer.Start(0);
  EXPECT_EQ(timer.Compute(100, 0, 100, true), 1200);
  timer.WokenEarly(50);
  EXPECT_EQ(timer.Compute(10, 50, 100, true), 120);
}

TEST(PainterTiming, WaitThatDoesNotFitFallsBack) {
  FrameWaitTimer timer;
  timer.Start(0);
  // An absurd clock jump backwards would ask for a wait beyond 32 bits.
  EXPECT_EQ(timer.Compute(10, -(int64_t{1} << 40), 1, true), painter_timing::kFallbackWaitMs);
  EXPECT_EQ(timer.LastWait(), 0);
}

TEST(PainterTiming, MulDivRoundsHalvesAwayFromZero) {
  EXPECT_EQ(painter_timing::MulDivRounded(119, 100, 200), 60);
  EXPECT_EQ(painter_timing::MulDivRounded(-119, 100, 200), -60);
  EXPECT_EQ(painter_timing::MulDivRounded(118, 100, 200), 59);
  EXPECT_EQ(painter_timing::MulDivRounded(120, 100, 33), 364);
}

}  // namespace
