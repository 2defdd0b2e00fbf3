#include "assembly/frame_marks.h"

#include <algorithm>

#include "assembly/build_text.h"

std::string FrameItemCaption(const TFrameEntry& frame) {
  return frame.excluded ? kExcludedMark + frame.caption : frame.caption;
}

void SetExcluded(TFrameList& list, const std::vector<int>& rows, bool excluded) {
  for (int row : rows) {
    if (row >= 0 && row < static_cast<int>(list.frames.size())) list.frames[row].excluded = excluded;
  }
}

std::vector<int> BuildOrder(const TFrameList& list) {
  const int n = static_cast<int>(list.frames.size());
  std::vector<int> order;
  order.reserve(n > 1 && list.order == TFrameOrder::PingPong ? 2 * n - 2 : n);
  if (list.order == TFrameOrder::Reverse) {
    for (int i = n - 1; i >= 0; --i) order.push_back(i);
    return order;
  }
  for (int i = 0; i < n; ++i) order.push_back(i);
  if (list.order == TFrameOrder::PingPong) {
    for (int i = n - 2; i >= 1; --i) order.push_back(i);
  }
  return order;
}

int FrameDelay(const TFrameList& list, const TFrameEntry& frame, int32_t latency_ms) {
  if (frame.delay_ms <= 0 && list.speed_percent == 100) return DelayOfLatency(latency_ms);
  const int64_t shown_ms = frame.delay_ms > 0 ? frame.delay_ms : latency_ms;
  const int64_t scaled_ms = shown_ms * 100 / std::max(list.speed_percent, 1);
  return static_cast<int>(std::clamp<int64_t>(scaled_ms / 10, 2, 65535));
}
