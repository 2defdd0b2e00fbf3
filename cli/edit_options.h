// The edits convert applies to the animation: playback speed, frame order and
// a caption drawn on every frame.
#pragma once

#include <string>

#include "assembly/frame_caption.h"
#include "capture/frame_list.h"
#include "cli/cli_command.h"

struct TEditArgs {
  int speed_percent = 100;
  TFrameOrder order = TFrameOrder::Forward;
  TCaptionOptions caption;
};

// The lines of convert's usage that describe these options.
extern const char kEditOptionsUsage[];

// Takes `arg` when it is one of these options, reading its value from the
// walker; TUsageError for a value out of range. False for any other argument.
bool TakeEditOption(const std::string& arg, TArgWalker& walker, TEditArgs& edits);
