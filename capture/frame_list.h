// The frames of an animation in the making: what the window's frame list, the
// command line and the tests edit. Captions and thumbnails are drawn from it;
// nothing is decided from caption text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TFrameEntry {
  std::string file_name;     // the captured frame's file in the frame folder
  double source_time = 0.0;  // seconds into the video where it was captured
  int32_t delay_ms = 0;      // time shown; 0 takes the build's latency
  bool excluded = false;     // left out of the build
  std::string caption;       // the list's text for it, without the exclusion mark
};

enum class TFrameOrder { Forward, Reverse, PingPong };

// The speeds the window and the command line offer, in percent.
inline constexpr int kMinSpeedPercent = 25;
inline constexpr int kMaxSpeedPercent = 400;

// Plain data: frames in capture order plus the edits applied when the build
// walks them. One thread at a time.
struct TFrameList {
  std::vector<TFrameEntry> frames;
  int speed_percent = 100;              // 25..400; scales every delay
  TFrameOrder order = TFrameOrder::Forward;

  int IncludedCount() const {
    int n = 0;
    for (const TFrameEntry& f : frames) n += f.excluded ? 0 : 1;
    return n;
  }
};
