// The size a GIF will have before it is built: a few short stretches of the
// animation are built exactly as the full build would make them, and the rest
// is counted from them. A first frame costs its whole picture; a later frame
// costs a fixed part and a part that grows with the pixels it changes, so the
// frames are compared with their predecessors, and samples from the stillest
// step to the busiest each build one frame alone and then with its successor.
// Frames larger than 640 x 360 are sampled at about that size, and the
// samples' bytes scaled by how the first frame's bytes change with its size.
// Runs on the calling thread and touches nothing but its arguments and the
// frame files, so it may run on any thread; no progress is shown.
#pragma once

#include <atomic>
#include <cstdint>

#include "assembly/frame_treatment.h"
#include "capture/frame_list.h"

// Samples taken along the animation; a shorter animation is built whole.
inline constexpr int kSizeSamples = 3;

// Bytes of the GIF the frames of `list` make with `options` (the window's
// build), or 0 when no frame is built. Frame files that cannot be read raise
// as the build does. Once `cancelled` (when given) turns true, it raises
// EAbort between frames.
uint64_t EstimateGifSize(const TFrameList& list, const TFrameOptions& options, int32_t latency_ms,
                         const std::atomic<bool>* cancelled = nullptr);

// Bytes of the GIF the frames of `list` make, built whole the same way (what
// the estimate stands for).
uint64_t BuiltGifSize(const TFrameList& list, const TFrameOptions& options, int32_t latency_ms);
