/*
 * Turns a frame's delay field into a delay in hundredths of a second, and that delay into a wait
 * in milliseconds. FrameWaitTimer carries the last computation time and the last wait between
 * calls. Start sets the reference time. Compute takes half the time spent beyond the last wait off
 * the next wait and scales the result by speed through MulDivRounded. WokenEarly zeroes the last
 * wait after an interrupted wait.
 */
#include "gif/painter_timing.h"

#include <algorithm>
#include <limits>

namespace painter_timing {

int NextFrameDelay(bool hasControl, uint16_t delayCentiseconds, bool synchronous) {
  // Example: a delay field of 1 becomes 3, and 5000 stays 5000 when threaded but is capped to 1000
  // when synchronous.
  if (!hasControl || delayCentiseconds == 0) return kDefaultDelay;
  int delay = std::max<int>(delayCentiseconds, kMinimumDelay);
  if (synchronous) delay = std::min(delay, kMaximumDelay);
  return delay;
}

int64_t MulDivRounded(int64_t a, int64_t b, int64_t c) {
  const int64_t product = a * b;
  const bool negative = (product < 0) != (c < 0);
  const int64_t magnitudeP = product < 0 ? -product : product;
  const int64_t magnitudeC = c < 0 ? -c : c;
  const int64_t rounded = (magnitudeP + magnitudeC / 2) / magnitudeC;
  return negative ? -rounded : rounded;
}

void FrameWaitTimer::Start(int64_t nowMs) {
  LastTimeMs = nowMs;
  LastWaitMs = 0;
}

int32_t FrameWaitTimer::Compute(int delay, int64_t nowMs, int speedPercent, bool threaded) {
  int32_t wait;
  if (speedPercent > 0) {
    // Half of the time spent since the last computation beyond the last wait.
    const int64_t overrun = (nowMs - LastTimeMs - LastWaitMs) / 2;
    const int64_t scaled =
        MulDivRounded(int64_t{delay} * kMsPerDelayUnit - overrun, 100, speedPercent);
    if (scaled > std::numeric_limits<int32_t>::max() ||
        scaled < std::numeric_limits<int32_t>::min()) {
      wait = kFallbackWaitMs;
      LastWaitMs = 0;
    } else {
      wait = static_cast<int32_t>(scaled);
      LastWaitMs = wait;
    }
  } else {
    wait = threaded ? -1 : kFallbackWaitMs;
  }
  LastTimeMs = nowMs;
  return wait;
}

void FrameWaitTimer::WokenEarly(int64_t nowMs) {
  LastWaitMs = 0;
  LastTimeMs = nowMs;
}

}  // namespace painter_timing
