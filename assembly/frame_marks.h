// The frame list's rules: the caption each frame shows, Remove Frame and Restore
// Frame, the frames the build walks and the delay each one gets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "capture/frame_list.h"

inline constexpr char kExcludedMark[] = "[X]";

// The caption of a frame's list item: its own text, with "[X]" in front while
// it is excluded.
std::string FrameItemCaption(const TFrameEntry& frame);

// Remove Frame (`excluded` true) and Restore Frame (false) on the frames at
// `rows`; rows outside the list are ignored.
void SetExcluded(TFrameList& list, const std::vector<int>& rows, bool excluded);

// Indexes into `list.frames` of the frames that are not excluded, in capture order.
std::vector<int> IncludedFrames(const TFrameList& list);

// GIF delay of `frame` in hundredths of a second: its own time (the latency
// when it has none) at the list's speed, as ScaledDelay gives it, at most 65535.
int FrameDelay(const TFrameList& list, const TFrameEntry& frame, int32_t latency_ms);

// File name of the frame that list item `index` (from 0) stands for: "frame" + (index + 1) + ".bmp".
std::string FrameFileName(int index);
