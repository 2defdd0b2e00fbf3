// The frame list's rules: the caption each frame shows, Remove Frame and Restore
// Frame, the order the build walks the frames in and the delay each one gets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assembly/frame_list.h"

inline constexpr char kExcludedMark[] = "[X]";

// The caption of a frame's list item: its own text, with "[X]" in front while
// it is excluded.
std::string FrameItemCaption(const TFrameEntry& frame);

// Remove Frame (`excluded` true) and Restore Frame (false) on the frames at
// `rows`; rows outside the list are ignored.
void SetExcluded(TFrameList& list, const std::vector<int>& rows, bool excluded);

// Indexes into `list.frames` in the order the build walks them, excluded frames
// included (they keep their place in the progress count): forward, reverse, or
// forward then back without repeating either end frame.
std::vector<int> BuildOrder(const TFrameList& list);

// GIF delay of `frame` in hundredths of a second: its own time (the latency
// when it has none) scaled by the list's speed, then div 10. A scaled delay
// never drops below 2, the delay of the shortest latency; none exceeds 65535.
int FrameDelay(const TFrameList& list, const TFrameEntry& frame, int32_t latency_ms);
