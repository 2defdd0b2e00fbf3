// The animation-wide edits the build applies while it walks the frame list:
// the order frames play in and the delay the speed gives them.
#pragma once

#include <vector>

#include "capture/frame_list.h"

// The list items (from 0) in the order the animation shows them. `included`
// holds the items that are built, in capture order. Ping-pong plays them
// forward and then back without repeating either end, so the loop is seamless.
std::vector<int> PlayOrder(const std::vector<int>& included, TFrameOrder order);

// How many frames PlayOrder shows for `included` built frames.
int PlayedCount(int included, TFrameOrder order);

// The delay in hundredths of a second of a frame shown for `latency_ms` at
// `speed_percent`. At 100 % it is the plain latency / 10; scaled delays are
// cut to whole hundredths and kept within 2..65535 (viewers treat 0 and 1 as "as fast as
// possible", which would undo a slow-down).
int ScaledDelay(int latency_ms, int speed_percent);
