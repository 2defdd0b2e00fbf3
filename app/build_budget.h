// The memory budget of the window's build: the preview keeps every built
// frame (its indices and its GIF bytes) on top of the streamed build's own
// work, and all of it must fit in the memory the system has free.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "assembly/frame_treatment.h"
#include "capture/frame_list.h"

// The message that refuses building `list` with `options` for the preview
// when it needs more than `available` bytes, or nothing when it fits (or the
// free memory is unknown). The reference frame's size is in `options`.
std::optional<std::string> WindowBuildRefusal(const TFrameList& list, const TFrameOptions& options,
                                              std::optional<uint64_t> available);
