// Building a captured frame list into the command's GIF: streamed frame by
// frame, or searched over the size ladder to fit --max-size.
#pragma once

#include <cstdint>

#include "capture/frame_list.h"
#include "cli/build_options.h"
#include "cli/cli_values.h"
#include "cli/command_output.h"

class TWorkerPool;

// Builds `frames` with `args` (frames without a delay show for `latency_ms`)
// at the reference size of the captured pictures into `output`'s private
// file, commits it and ends with the closing line. With --max-size, says what
// it chose, and TUserError when even the smallest settings do not fit.
void BuildFrameListToFile(const TFrameList& frames, const TBuildArgs& args, int32_t latency_ms,
                          int reference_width, int reference_height, TCommandOutput& output,
                          TWorkerPool& workers, TProgressBar& bar);

// The options of the build: `args`' frame options with their caption, the
// reference size and the size --width and --height ask for.
TFrameOptions BuildFrameOptions(const TBuildArgs& args, int reference_width, int reference_height);
