#include <gtest/gtest.h>

#include <thread>

#include "capture/sample_flag.h"

namespace {

TEST(SampleFlag, SetOnAnotherThreadEndsTheWait) {
  TSampleFlag flag;
  EXPECT_FALSE(flag.WaitFor(1));
  std::thread grabber([&] { flag.Set(); });
  // The wait is bounded only by the grabber; a generous bound keeps slow runs green.
  bool arrived = false;
  for (int round = 0; round < 4000 && !arrived; ++round) arrived = flag.WaitFor(50);
  grabber.join();
  EXPECT_TRUE(arrived);
  EXPECT_EQ(flag.Value(), TSampleFlag::kArrived);
  flag.Clear();
  EXPECT_FALSE(flag.IsSet());
}

}  // namespace
