/*
 * Applies Remove Frame and Restore Frame marks and derives each item's caption, the frames to
 * build, each frame's delay and the frame file names.
 */
#include "assembly/frame_marks.h"

#include <algorithm>

#include "assembly/frame_edits.h"

std::string FrameItemCaption(const TFrameEntry& frame) {
  return frame.excluded ? kExcludedMark + frame.caption : frame.caption;
}

void SetExcluded(TFrameList& list, const std::vector<int>& rows, bool excluded) {
  for (int row : rows) {
    if (row >= 0 && row < static_cast<int>(list.frames.size())) list.frames[row].excluded = excluded;
  }
}

std::vector<int> IncludedFrames(const TFrameList& list) {
  std::vector<int> included;
  for (int i = 0; i < static_cast<int>(list.frames.size()); ++i) {
    if (!list.frames[i].excluded) included.push_back(i);
  }
  return included;
}

int FrameDelay(const TFrameList& list, const TFrameEntry& frame, int32_t latency_ms) {
  // A delay of 0 or less takes latency_ms. The min also bounds the 100 % path, which returns
  // DelayOfLatency without ScaledDelay's clamp.
  return std::min(ScaledDelay(frame.delay_ms > 0 ? frame.delay_ms : latency_ms, list.speed_percent), 65535);
}

std::string FrameFileName(int index) { return "frame" + std::to_string(index + 1) + ".bmp"; }
