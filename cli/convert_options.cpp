/*
 * Reads convert's own options from the argument walker into TConvertArgs, hands any other argument
 * to the build options, and holds the help text for them. --latency and --fps set the same field,
 * so whichever comes last on the command line wins.
 */
#include "cli/convert_options.h"

#include <cmath>
#include <cstdlib>

#include "capture/range_marks.h"
#include "cli/cli_values.h"

const char kConvertOptionsUsage[] =
    "  -o, --output FILE      the GIF to write (replaced only when complete);\n"
    "                         - writes it to standard output\n"
    "  --start TIME           start of the range (default 0)\n"
    "  --end TIME             end of the range (default, and at most: the end of the video)\n"
    "  --fps N                frames a second, 0.2..40 (default 4); decimals allowed\n"
    "  --latency MS           or: milliseconds between frames, 25..5000 (default 250)\n";
const char kConvertOwnUsage[] =
    "  --exclude N,N,...      leave frames out (numbered from 1, as captured; may be repeated)\n"
    "  --frames-dir DIR       keep the frame files in DIR (default: a private\n"
    "                         temporary folder, removed afterwards); one run at a time\n";

std::optional<int> FpsToLatency(const std::string& text) {
  // Only digits and dots pass, so a sign, an exponent or spaces are refused before strtod; strtod
  // then refuses texts like "1.2.3" by stopping before the end.
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  const double fps = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !(fps > 0)) return std::nullopt;
  // Rounded milliseconds: 3 fps gives 333, 0.2 gives 5000 and 40 gives 25, while 0.19 gives 5263
  // and 41 gives 24, both out of range.
  const double latency = std::round(1000.0 / fps);
  if (latency < 25 || latency > 5000) return std::nullopt;
  return static_cast<int>(latency);
}

bool TakeConvertOption(const std::string& arg, TArgWalker& walker, TConvertArgs& args) {
  if (arg == "-o" || arg == "--output") {
    args.output = walker.Value(arg);
    if (args.output.empty()) throw TUsageError{arg + ": the file name is empty"};
  } else if (arg == "--start" || arg == "--end") {
    const std::string text = walker.Value(arg);
    const auto ms = ParseTimeMs(text);
    if (!ms) throw TUsageError{arg + ": '" + text + "' is not a time (seconds, or H:MM:SS.T)"};
    (arg == "--start" ? args.start_ms : args.end_ms) = *ms;
  } else if (arg == "--latency") {
    const std::string text = walker.Value(arg);
    const auto latency = ParseIntIn(text, 25, 5000);
    if (!latency) throw TUsageError{"--latency: '" + text + "' is not a number of milliseconds from 25 to 5000"};
    args.latency = *latency;
  } else if (arg == "--fps") {
    const std::string text = walker.Value(arg);
    const auto latency = FpsToLatency(text);
    if (!latency) throw TUsageError{"--fps: '" + text + "' is not a number of frames a second from 0.2 to 40"};
    args.latency = *latency;
  } else if (arg == "--exclude") {
    const std::string text = walker.Value(arg);
    // Numbers above kMaxCaptureFrames are refused here because no capture can reach them; numbers
    // past the actual count are checked once the frames are known.
    const auto frames = ParseIntList(text, 1, kMaxCaptureFrames);
    if (!frames) throw TUsageError{"--exclude: '" + text + "' is not a list of frame numbers N,N,..."};
    args.exclude.insert(args.exclude.end(), frames->begin(), frames->end());  // repeats add up
  } else if (arg == "--frames-dir") {
    args.frames_dir = walker.Value(arg);
  } else {
    // Any argument that is not convert's own goes to the build options, whose false return means
    // the argument is no option at all.
    return TakeBuildOption(arg, walker, args.build);
  }
  return true;
}
