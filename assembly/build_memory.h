// Whether the streamed build of an animation can fit in memory, judged before
// the capture starts. Each frame is written as soon as it is built, so the
// build holds a few frames at a time whatever their number; only a build kept
// in memory as GIF bytes (the size search) grows with the frame count. Very
// large frames can still need more memory than there is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "assembly/frame_treatment.h"

// How the build holds its work.
struct TBuildHolding {
  int workers = 0;            // build workers: frames treated and encoded at once
  bool bytes_in_memory = false;  // the GIF is written to memory (two tries of it at once)
};

// Bytes the build needs at its peak for `frames` frames (in play order) of a
// video whose pictures measure video_width x video_height, treated with `options`.
uint64_t EstimateBuildBytes(int video_width, int video_height, const TFrameOptions& options, int frames,
                            const TBuildHolding& holding);

// Bytes this process may still take: the least of the memory the system
// reports available (with free swap), the control group's limit and the
// process's own limits. Nothing when none of them can be read.
std::optional<uint64_t> AvailableMemoryBytes();

// The message that refuses a build needing `needed` bytes when `available`
// are free, or nothing when it fits.
std::optional<std::string> CheckBuildFits(uint64_t needed, std::optional<uint64_t> available);

// "1.5 GB", "820 MB", "12 kB": a size for messages.
std::string ByteSizeText(uint64_t bytes);
