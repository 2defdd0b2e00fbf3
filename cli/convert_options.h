// The options of `vaglo-cli convert`: what the user asked for, read from the
// arguments, with the help lines that describe the options of its own (the
// build's are in build_options.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/build_options.h"
#include "cli/cli_command.h"

struct TConvertArgs {
  std::string video;   // "-": standard input
  std::string output;  // "-": standard output
  std::optional<int32_t> start_ms;
  std::optional<int32_t> end_ms;
  int latency = 250;  // ms between frames, from --latency or --fps
  TBuildArgs build;
  std::vector<int> exclude;
  std::string frames_dir;
};

// The option lines of convert's help before the build's (-o to --latency)
// and after them (--exclude, --frames-dir).
extern const char kConvertOptionsUsage[];
extern const char kConvertOwnUsage[];

// Takes `arg` when it is one of convert's options or a build option, reading
// its value from the walker into `args`; TUsageError for a value it cannot
// take. False for any other argument.
bool TakeConvertOption(const std::string& arg, TArgWalker& walker, TConvertArgs& args);

// Frames a second ("10", "12.5") to milliseconds between frames, rounded;
// nothing for a text that is not a number or gives less than 25 or more than
// 5000 ms.
std::optional<int> FpsToLatency(const std::string& text);
