// The options of `vaglo-cli convert`: what the user asked for, read from the
// arguments, with the help that describes them. Commands that capture as
// convert does (a screen recording, say) take the same options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assembly/frame_treatment.h"
#include "cli/cli_command.h"
#include "cli/edit_options.h"

struct TConvertArgs {
  std::string video;   // "-": standard input
  std::string output;  // "-": standard output
  std::optional<int32_t> start_ms;
  std::optional<int32_t> end_ms;
  int latency = 250;  // ms between frames, from --latency or --fps
  TFrameOptions frame;
  // --width / --height: the GIF's size in pixels (0: not given); with one of
  // them the other follows the picture's aspect ratio, with both the picture
  // fits inside them.
  int width = 0;
  int height = 0;
  std::vector<int> exclude;
  std::string frames_dir;
  int lossy = 0;
  std::optional<int64_t> max_size;
  TEditArgs edits;
};

// The option lines of convert's help, from -o to --frames-dir.
extern const char kConvertOptionsUsage[];

// Takes `arg` when it is one of convert's options, reading its value from the
// walker into `args`; TUsageError for a value it cannot take. False for any
// other argument.
bool TakeConvertOption(const std::string& arg, TArgWalker& walker, TConvertArgs& args);

// Checks what the options ask for as a whole (an output given, no two options
// that say the same thing differently); TUsageError otherwise.
void CheckConvertArgs(const TConvertArgs& args, const char* command);

// The size of the GIF's frames for a picture of `width` x `height` (after
// the crop) when --width or --height was given: {0, 0} otherwise.
std::pair<int, int> ScaledSize(const TConvertArgs& args, int width, int height);
