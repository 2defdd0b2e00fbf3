// The options every command that builds a GIF from captured frames shares:
// crop, zoom, corners, colours, dithering, smaller size, tolerance, lossy
// coding, a size limit and the edits (speed, order, caption).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "assembly/frame_treatment.h"
#include "cli/cli_command.h"
#include "cli/edit_options.h"

struct TBuildArgs {
  TFrameOptions frame;
  int lossy = 0;
  std::optional<int64_t> max_size;
  TEditArgs edits;
};

// The lines of the usage that describe these options, from --crop to
// --max-size (the edits have kEditOptionsUsage).
extern const char kBuildOptionsUsage[];

// Takes `arg` when it is one of these options or an edit option, reading its
// value from the walker; TUsageError for a value out of range. False for any
// other argument.
bool TakeBuildOption(const std::string& arg, TArgWalker& walker, TBuildArgs& args);
