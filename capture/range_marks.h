// The start and end marks of the capture range and the placement of their arrows
// under the track bar.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

inline constexpr int32_t kMaxCaptureFrames = 500;
inline constexpr char kTooManyFramesMessage[] =
    "Frames more than 500, please change [set start] and [set end] again !";
inline constexpr char kIncorrectRangeMessage[] = "Incorrect Start and End positions !";
inline constexpr char kBadLatencyMessage[] = "Latency must be a positive number of milliseconds !";

// startpos and endpos in milliseconds. Setting one mark past the other drags the
// other to the same position, so endpos >= startpos after every call.
struct TRangeMarks {
  int32_t startpos = 0;
  int32_t endpos = 0;

  void SetStart(int32_t ms);
  void SetEnd(int32_t ms);
};

// Milliseconds of a graph position in 100 ns units (units div 10000).
int32_t PositionToMs(int64_t units);

// The message that refuses a capture of this range, or nothing when it may run.
// The 500-frame limit is tested before the order of the marks.
std::optional<std::string> CheckCaptureRange(int32_t startpos, int32_t endpos, int32_t latency);

// Left edge of the track bar's thumb for an arrow: thumb * (width - 20) div maximum + left.
// A track bar with maximum 0 (a video shorter than half a second) puts it at the left end.
int32_t MarkArrowX(int32_t thumb, int32_t width, int32_t maximum, int32_t left);
