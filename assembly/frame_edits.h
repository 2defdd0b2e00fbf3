// The edits applied when the build walks the frames: the order they play in
// and the speed that scales their delays.
#pragma once

#include <string>
#include <vector>

#include "assembly/frame_list.h"

inline constexpr int kMinSpeedPercent = 25;
inline constexpr int kMaxSpeedPercent = 400;
// The shortest delay written: viewers show 0 and 1 hundredth as a slow
// default, so a fast speed never goes below this.
inline constexpr int kMinEditedDelayCs = 2;

// Indices of the included frames (excluded ones skipped) in the order the
// animation plays them: forward, reverse, or forward then back again without
// repeating either end, so that looping does not stall on them (1 2 3 2).
std::vector<int> PlayOrder(const std::vector<bool>& excluded, TFrameOrder order);
std::vector<int> PlayOrder(const TFrameList& list);

// A delay of `delay_ms` at `speed_percent` (25..400), in hundredths of a
// second: ms x 100 / speed div 10, never below kMinEditedDelayCs. At 100 %
// it is the plain latency div 10 (25 ms gives 2).
int EditedDelayCs(int delay_ms, int speed_percent);

// "forward", "reverse" or "ping-pong" into `order`; false for other texts.
bool ParseFrameOrder(const std::string& text, TFrameOrder& order);
