#include "assembly/frame_edits.h"

#include <algorithm>

std::vector<int> PlayOrder(const std::vector<bool>& excluded, TFrameOrder order) {
  std::vector<int> forward;
  for (size_t i = 0; i < excluded.size(); ++i)
    if (!excluded[i]) forward.push_back(static_cast<int>(i));
  switch (order) {
    case TFrameOrder::Forward:
      return forward;
    case TFrameOrder::Reverse:
      return {forward.rbegin(), forward.rend()};
    case TFrameOrder::PingPong: {
      std::vector<int> both = forward;
      // Back down, leaving out the last frame (just shown) and the first
      // (shown again when the loop starts over).
      for (int k = static_cast<int>(forward.size()) - 2; k >= 1; --k) both.push_back(forward[k]);
      return both;
    }
  }
  return forward;
}

std::vector<int> PlayOrder(const TFrameList& list) {
  std::vector<bool> excluded;
  excluded.reserve(list.frames.size());
  for (const TFrameEntry& frame : list.frames) excluded.push_back(frame.excluded);
  return PlayOrder(excluded, list.order);
}

int EditedDelayCs(int delay_ms, int speed_percent) {
  const int speed = std::clamp(speed_percent, kMinSpeedPercent, kMaxSpeedPercent);
  if (speed == 100) return delay_ms / 10;
  const long long scaled_ms = static_cast<long long>(delay_ms) * 100 / speed;
  return static_cast<int>(std::max<long long>(kMinEditedDelayCs, scaled_ms / 10));
}

bool ParseFrameOrder(const std::string& text, TFrameOrder& order) {
  if (text == "forward") order = TFrameOrder::Forward;
  else if (text == "reverse") order = TFrameOrder::Reverse;
  else if (text == "ping-pong") order = TFrameOrder::PingPong;
  else return false;
  return true;
}
