// The options every command that builds a GIF from captured frames shares:
// size (--width, --height, zoom, crop), corners, colours, dithering, smaller
// size, tolerance, lossy coding, a size limit and the edits (speed, order,
// caption).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "assembly/frame_treatment.h"
#include "cli/cli_command.h"
#include "cli/edit_options.h"

struct TBuildArgs {
  TFrameOptions frame;
  // --width / --height: the GIF's size in pixels (0: not given); with one of
  // them the other follows the picture's aspect ratio, with both the picture
  // fits inside them.
  int width = 0;
  int height = 0;
  int lossy = 0;
  std::optional<int64_t> max_size;
  TEditArgs edits;
};

// The lines of the usage that describe these options, from -W to --max-size
// (the edits have kEditOptionsUsage).
extern const char kBuildOptionsUsage[];

// Takes `arg` when it is one of these options or an edit option, reading its
// value from the walker; TUsageError for a value out of range. False for any
// other argument.
bool TakeBuildOption(const std::string& arg, TArgWalker& walker, TBuildArgs& args);

// Checks the options as a whole once all are read: TUsageError for two that
// say the same thing differently (--zoom with --width or --height).
void CheckBuildArgs(const TBuildArgs& args);

// The size of the GIF's frames for a picture of `width` x `height` (after the
// crop) when --width or --height was given; {0, 0} otherwise.
std::pair<int, int> ScaledSize(const TBuildArgs& args, int width, int height);
