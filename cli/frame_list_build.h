// Building a captured frame list into the command's GIF: streamed frame by
// frame, or searched over the size ladder to fit --max-size.
#pragma once

#include <cstdint>

#include "assembly/frame_list.h"
#include "cli/build_options.h"
#include "cli/cli_values.h"

class TWorkerPool;

// Builds `frames` with `args` (frames without a delay show for `latency_ms`)
// at the reference size of the captured pictures into `output`'s private
// file and commits it. With --max-size, says on stdout what it chose, and
// TUserError when even the smallest settings do not fit.
void BuildFrameListToFile(const TFrameList& frames, const TBuildArgs& args, int32_t latency_ms,
                          int reference_width, int reference_height, TOutputFile& output,
                          TWorkerPool& workers, TProgressBar& bar);

// The options of the build: `args`' frame options with their caption and the
// reference size.
TFrameOptions BuildFrameOptions(const TBuildArgs& args, int reference_width, int reference_height);
