/*
 * Keeps the range marks ordered, converts graph positions to milliseconds, vets a range before
 * capture and places the mark arrows.
 */
#include "capture/range_marks.h"

#include "capture/range_text.h"

void TRangeMarks::SetStart(int32_t ms) {
  startpos = ms;
  if (endpos < startpos) endpos = startpos;
}

void TRangeMarks::SetEnd(int32_t ms) {
  endpos = ms;
  if (endpos < startpos) startpos = endpos;
}

// Truncates: 12,345,678 units give 1234 ms.
int32_t PositionToMs(int64_t units) { return static_cast<int32_t>(units / 10000); }

std::optional<std::string> CheckCaptureRange(int32_t startpos, int32_t endpos, int32_t latency) {
  if (latency <= 0) return kBadLatencyMessage;
  if (FrameCountOf(startpos, endpos, latency) > kMaxCaptureFrames) return kTooManyFramesMessage;
  if (endpos <= startpos) return kIncorrectRangeMessage;
  return std::nullopt;
}

int32_t MarkArrowX(int32_t thumb, int32_t width, int32_t maximum, int32_t left) {
  if (maximum <= 0) return left;
  // Multiplied in 64 bits so it cannot overflow: thumb 50, width 420, maximum 100, left 8 give 50
  // * 400 / 100 + 8 = 208.
  return static_cast<int32_t>(static_cast<int64_t>(thumb) * (width - 20) / maximum) + left;
}
