#include "capture/range_text.h"

#include <algorithm>
#include <cstdint>

#include "capture/time_text.h"

int32_t FrameCountOf(int32_t startpos, int32_t endpos, int32_t latency) {
  if (latency <= 0) return 0;
  return static_cast<int32_t>((static_cast<int64_t>(endpos) - startpos) / latency);
}

int64_t FrameSeekUnits(int32_t startpos, int32_t n, int32_t latency) {
  return (static_cast<int64_t>(startpos) + static_cast<int64_t>(n - 1) * latency) * 10000;
}

int32_t FramePositionMs(int32_t startpos, int32_t n, int32_t latency) {
  const int64_t ms = static_cast<int64_t>(startpos) + static_cast<int64_t>(n - 1) * latency;
  return static_cast<int32_t>(std::clamp<int64_t>(ms, INT32_MIN, INT32_MAX));
}

std::string FrameCaption(int32_t n, int32_t startpos, int32_t latency) {
  const int64_t end_ms = static_cast<int64_t>(startpos) + static_cast<int64_t>(n) * latency;
  return std::to_string(n) + " (" + TimeToText(static_cast<int32_t>(end_ms)) + "ms)";
}

std::string RangeText(int32_t startpos, int32_t endpos, int32_t latency) {
  return TimeToText(startpos) + " <-->" + TimeToText(endpos) + "\n[" +
         std::to_string(FrameCountOf(startpos, endpos, latency)) + "Frames," +
         TimeToText(static_cast<int32_t>(static_cast<int64_t>(endpos) - startpos)) + "]";
}
