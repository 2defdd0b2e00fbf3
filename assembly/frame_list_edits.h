// The editor's edits of a frame list: delete, duplicate, move, set the delay,
// keep every Nth frame, remove frames identical to the one before, trim still
// frames at the start and the end.
//
// Each edit answers the new order of the list as indices into the old one (an
// index twice for a duplicate, none for a frame that goes); ApplyOrder makes
// the new list from it, and a host that keeps something per frame (the
// window's thumbnails) reorders that alike. Frame files are shared by the
// entries that name them, never copied or deleted here.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "capture/frame_list.h"

// The list made of old frames in `order` (indices outside the list are skipped).
TFrameList ApplyOrder(const TFrameList& list, const std::vector<int>& order);

// Without the frames at `rows`.
std::vector<int> DeleteFrames(const TFrameList& list, const std::vector<int>& rows);

// Each frame at `rows` followed by a copy of itself.
std::vector<int> DuplicateFrames(const TFrameList& list, const std::vector<int>& rows);

// The frames at `rows` (in list order) moved together before the frame that
// stands at `before` now (the list's size for the end).
std::vector<int> MoveFrames(const TFrameList& list, const std::vector<int>& rows, int before);

// The first frame and every Nth after it (n >= 1; 1 keeps all).
std::vector<int> KeepEveryNth(const TFrameList& list, int n);

// Whether two frames show the same picture (the host reads their files).
using TSameFrames = std::function<bool(const TFrameEntry&, const TFrameEntry&)>;

// Without each frame that shows what the frame before it shows; the frame
// kept shows for the time of those removed after it as well (`latency_ms`
// stands for a frame without a delay of its own), so the animation keeps its
// length. The delays go through `delays` (new delay of each kept frame, in the
// new order).
std::vector<int> RemoveIdenticalFrames(const TFrameList& list, const TSameFrames& same, int32_t latency_ms,
                                       std::vector<int32_t>& delays);

// Without the still frames at the start (those that show what the next one
// shows) and at the end (those that show what the one before shows): the
// animation starts with its first change and ends with its last.
std::vector<int> TrimStillEnds(const TFrameList& list, const TSameFrames& same);

// `delay_ms` (0 for the build's latency) on the frames at `rows`.
void SetFrameDelays(TFrameList& list, const std::vector<int>& rows, int32_t delay_ms);

// Whether the frame files show the same picture, pixel for pixel (a file
// that cannot be read matches nothing).
bool SameFrameFiles(const TFrameEntry& a, const TFrameEntry& b);
