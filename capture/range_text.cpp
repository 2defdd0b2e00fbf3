/*
 * Derives frame counts, frame positions and the list and range captions from millisecond marks;
 * the captions build on FramePositionMs and FrameCountOf.
 */
#include "capture/range_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "capture/time_text.h"

int32_t FrameCountOf(int32_t startpos, int32_t endpos, int32_t latency) {
  if (latency <= 0) return 0;
  // The difference is taken in 64 bits: 0 to 3500 ms at latency 250 gives 14 frames; an end before
  // the start gives zero or less.
  return static_cast<int32_t>((static_cast<int64_t>(endpos) - startpos) / latency);
}

int64_t FrameSeekUnits(int32_t startpos, int32_t n, int32_t latency) {
  // Start 1000, n 3 and latency 250 give 1500 ms, which is 15,000,000 units.
  return (static_cast<int64_t>(startpos) + static_cast<int64_t>(n - 1) * latency) * 10000;
}

int32_t FramePositionMs(int32_t startpos, int32_t n, int32_t latency) {
  const int64_t ms = static_cast<int64_t>(startpos) + static_cast<int64_t>(n - 1) * latency;
  return static_cast<int32_t>(std::clamp<int64_t>(ms, INT32_MIN, INT32_MAX));
}

std::string FrameCaption(int32_t n, int32_t startpos, int32_t latency) {
  // The time the frame was taken at, to the millisecond: latencies below a
  // tenth of a second would otherwise share captions.
  const int32_t at = std::max<int32_t>(0, FramePositionMs(startpos, n, latency));
  char text[48];
  // Hours do not wrap: 3,725,250 ms shows as 1:02:05.250.
  std::snprintf(text, sizeof text, "%d (%d:%02d:%02d.%03d)", n, at / 3600000, at / 60000 % 60, at / 1000 % 60,
                at % 1000);
  return text;
}

std::string RangeText(int32_t startpos, int32_t endpos, int32_t latency) {
  return TimeToText(startpos) + " <-->" + TimeToText(endpos) + "\n[" +
         std::to_string(FrameCountOf(startpos, endpos, latency)) + "Frames," +
         TimeToText(static_cast<int32_t>(static_cast<int64_t>(endpos) - startpos)) + "]";
}
