/*
 * Derives the order the built frames play in and the GIF delay each frame gets at the list's
 * speed.
 */
#include "assembly/frame_edits.h"

#include <algorithm>
#include <cstdint>

#include "assembly/build_text.h"

std::vector<int> PlayOrder(const std::vector<int>& included, TFrameOrder order) {
  std::vector<int> shown = included;
  switch (order) {
    case TFrameOrder::Forward:
      break;
    case TFrameOrder::Reverse:
      std::reverse(shown.begin(), shown.end());
      break;
    case TFrameOrder::PingPong:
      // Appends the inner items backwards: [0,1,2,3] becomes [0,1,2,3,2,1], and two or fewer items
      // gain nothing.
      for (int i = static_cast<int>(included.size()) - 2; i >= 1; --i) shown.push_back(included[i]);
      break;
  }
  return shown;
}

int PlayedCount(int included, TFrameOrder order) {
  return order == TFrameOrder::PingPong && included > 2 ? 2 * included - 2 : included;
}

int ScaledDelay(int latency_ms, int speed_percent) {
  if (speed_percent == 100 || speed_percent <= 0) return DelayOfLatency(latency_ms);
  // For example, 200 ms at 50 % gives 200 * 10 / 50 = 40 hundredths; the 64-bit product cannot
  // overflow.
  const int64_t scaled = int64_t(latency_ms) * 10 / speed_percent;
  return static_cast<int>(std::clamp<int64_t>(scaled, 2, 65535));
}
