// Frame timing of the animation painter: the delay a frame asks for and the
// wait that delay turns into. Pure arithmetic, no clock of its own: the caller
// passes the times it read, so the rules can be checked without sleeping.
#pragma once

#include <cstdint>

namespace painter_timing {

// A frame delay of d hundredths of a second is waited as d * 12 ms at 100 %
// speed (12, not 10: players have always shown GIFs a little slower).
inline constexpr int kMsPerDelayUnit = 12;
// Delay of a frame with no graphic control extension or a delay of 0.
inline constexpr int kDefaultDelay = 10;
// Shorter delays are raised to this, so a GIF cannot spin the CPU.
inline constexpr int kMinimumDelay = 3;
// Synchronous painters block their caller, so their delays are capped.
inline constexpr int kMaximumDelay = 1000;
// The wait used when the computation does not fit: kMaximumDelay units.
inline constexpr int kFallbackWaitMs = kMaximumDelay * kMsPerDelayUnit;
// Longest single sleep of a synchronous painter between message pumps.
inline constexpr int kSleepSliceMs = 100;

// The delay, in hundredths of a second, that the painter waits after a frame.
// `hasControl` tells whether the frame has a graphic control extension and
// `delayCentiseconds` is its delay field.
int NextFrameDelay(bool hasControl, uint16_t delayCentiseconds, bool synchronous);

// Rounded a * b / c (halves away from zero), as the system's multiply-divide.
// `c` must not be 0.
int64_t MulDivRounded(int64_t a, int64_t b, int64_t c);

// Turns pending delays into waits. It keeps the time of the last computation
// and the last wait, and takes half of the time spent beyond that wait off the
// next one, so that rendering time does not make the animation drift.
class FrameWaitTimer {
 public:
  // Start of a run: the last time is `now` and there is no last wait.
  void Start(int64_t nowMs);

  // The wait in ms for a pending delay of `delay` (> 0) hundredths, computed
  // at `nowMs`. With speed > 0 the wait is scaled by 100 / speed (it may come
  // out 0 or negative after a long overrun: then nothing is waited). With
  // speed <= 0 the answer is -1 (wait without end) for a threaded painter and
  // the fallback wait for a synchronous one.
  int32_t Compute(int delay, int64_t nowMs, int speedPercent, bool threaded);

  // A wait ended early (woken, not timed out): nothing to take off next time.
  void WokenEarly(int64_t nowMs);

  int64_t LastTime() const { return LastTimeMs; }
  int32_t LastWait() const { return LastWaitMs; }

 private:
  int64_t LastTimeMs = 0;
  int32_t LastWaitMs = 0;
};

}  // namespace painter_timing
