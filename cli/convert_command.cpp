// vaglo-cli convert: the window's sequence capture and build without a window.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "assembly/build_memory.h"
#include "assembly/frame_edits.h"
#include "assembly/build_pipeline.h"
#include "assembly/frame_marks.h"
#include "assembly/frame_reduce.h"
#include "assembly/option_text.h"
#include "assembly/frame_sink.h"
#include "capture/media_capture_graph.h"
#include "capture/range_marks.h"
#include "capture/range_text.h"
#include "capture/sequence_capture.h"
#include "capture/time_text.h"
#include "cli/byte_size.h"
#include "cli/closing_line.h"
#include "cli/convert_options.h"
#include "cli/convert_windows.h"
#include "cli/fit_to_size.h"
#include "cli/messages.h"
#include "cli/picture_output.h"
#include "cli/standard_streams.h"
#include "cli/video_command.h"
#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/media/media_graph.h"
#include "platform/stream.h"
#include "platform/worker_pool.h"

namespace {

// At most this many bytes of reduced frames are made during the capture,
// ahead of the build.
constexpr int64_t kEarlyBytes = int64_t{32} << 20;

const char kConvertUsageHead[] =
    "Usage: vaglo-cli convert VIDEO -o OUT.gif [options]\n"
    "\n"
    "Captures one frame every LATENCY milliseconds (or FPS times a second) from\n"
    "START up to (not including) END and builds an animated GIF from them, as the\n"
    "window's \"Convert to GIF\" does. VIDEO - reads the video from standard input.\n"
    "\n"
    "Options:\n";
const char kConvertUsageEnd[] =
    "  -q, --quiet            no progress, no notes: errors only\n"
    "  -v, --verbose          say what is done at each step\n"
    "\n"
    "TIME is seconds (12.5) or H:MM:SS.T.\n";

// Refuses, before the capture, a range the capture would refuse, naming the
// values at fault.
void CheckRange(const TConvertArgs& args, int32_t start, int32_t end) {
  if (start >= end) {
    throw TUserError{"--start " + TimeToText(start) + " is not before --end " + TimeToText(end) +
                     (args.end_ms ? std::string() : " (the end of the video)")};
  }
  const int32_t frames = FrameCountOf(start, end, args.latency);
  if (frames > kMaxCaptureFrames) {
    throw TUserError{"the range " + TimeToText(start) + " to " + TimeToText(end) + " every " +
                     std::to_string(args.latency) + " ms makes " + std::to_string(frames) + " frames, more than " +
                     std::to_string(kMaxCaptureFrames) + ": shorten the range or lower --fps"};
  }
}

// Refuses, before the capture, a build that cannot fit in memory.
void RefuseBuildBeyondMemory(TCommandVideo& video, const TConvertArgs& args, const TFrameOptions& frame,
                             int32_t start, int32_t end, bool in_memory) {
  const int32_t captured = FrameCountOf(start, end, args.latency);
  std::set<int> left_out;
  for (int n : args.exclude) {
    if (n <= captured) left_out.insert(n);
  }
  const int built = captured - static_cast<int>(left_out.size());
  TFrameOptions options = frame;
  options.reference_width = video.graph.VideoWidth();
  options.reference_height = video.graph.VideoHeight();
  const int shown = PlayedCount(built, args.edits.order);
  const TBuildHolding holding{TWorkerPool::FrameThreads(), in_memory};
  const uint64_t needed =
      EstimateBuildBytes(options.reference_width, options.reference_height, options, shown, holding);
  if (const auto refusal = CheckBuildFits(needed, AvailableMemoryBytes())) {
    throw TUserError{*refusal + " (" + std::to_string(built) + " frames of " +
                     std::to_string(options.reference_width) + "x" + std::to_string(options.reference_height) +
                     "); choose a shorter range, a lower --fps, a smaller --width or a --crop"};
  }
}

// The frame options of the build: the user's, with the size --width and
// --height ask for once the video's frame size is known.
TFrameOptions FrameOptionsFor(const TConvertArgs& args, int video_width, int video_height) {
  TFrameOptions options = args.frame;
  options.caption = args.edits.caption;
  options.reference_width = video_width;
  options.reference_height = video_height;
  const int cropped_width = video_width - args.frame.crop_left - args.frame.crop_right;
  const int cropped_height = video_height - args.frame.crop_top - args.frame.crop_bottom;
  std::tie(options.scaled_width, options.scaled_height) = ScaledSize(args, cropped_width, cropped_height);
  return options;
}

void Convert(const TConvertArgs& args) {
  InitializeGIFUnit();
  const bool to_stdout = IsStandardOutput(args.output);
  // Fails before any work when the target cannot be written.
  std::optional<TOutputFile> output;
  if (to_stdout) {
    CheckStandardOutput("-o");
  } else {
    output.emplace(args.output, std::vector<std::string>{args.video});
    // After the checks of the file itself, which say more about a folder or the input.
    CheckGifOutputName(args.output);
  }

  // A video from standard input is kept in a private file while it is read.
  std::optional<TPrivateFolder> input_folder;
  std::string video_path = args.video;
  if (IsStandardInput(args.video)) {
    input_folder.emplace();
    video_path = input_folder->Path() + "/input";
    const size_t bytes = CopyStandardInput(video_path);
    PrintDetail("read " + ByteSizeText(int64_t(bytes)) + " of video from standard input");
  }
  TCommandVideo video(video_path, args.video);
  const int32_t duration = video.graph.DurationMs();
  const int32_t start = args.start_ms.value_or(0);
  // The range ends at the video's end: past it there is no new picture to capture.
  const int32_t end = std::min(args.end_ms.value_or(duration), duration);
  if (start > duration) throw video.PastTheEnd("--start", start);
  CheckRange(args, start, end);
  const TFrameOptions planned = FrameOptionsFor(args, video.graph.VideoWidth(), video.graph.VideoHeight());
  PrintDetail(video.Name() + ": " + std::to_string(video.graph.VideoWidth()) + "x" +
              std::to_string(video.graph.VideoHeight()) + ", " + TimeToText(duration) + "; capturing " +
              TimeToText(start) + " to " + TimeToText(end) + " every " + std::to_string(args.latency) + " ms");
  const bool in_memory = args.max_size.has_value() || to_stdout;
  RefuseBuildBeyondMemory(video, args, planned, start, end, in_memory);

  const TCommandFrameFolder frames(args.frames_dir);
  const TFrameFolder& folder = frames.Folder();

  // Declared after the folder: the workers end their jobs before it goes.
  TWorkerPool workers(TWorkerPool::FrameThreads());

  TProgressBar bar;
  TSampleFlag flag;
  TSampleFlagConnection connection(video.graph, flag);
  TMediaCaptureGraph capture_graph(video.graph);
  TCliCaptureWindow capture_window(start, end, args.latency, bar);
  TEarlyReductions early;
  int early_width = 0, early_height = 0;
  if (!args.max_size && !args.frame.smaller_size) {
    // The frames are reduced on the workers while the capture goes on, up to
    // kEarlyBytes of reduced pictures; the build takes them as they are.
    capture_window.OnFrameWritten([&](const std::string& file_name, int number) {
      const int width = capture_window.ReferenceWidth(), height = capture_window.ReferenceHeight();
      if (early.Count() == 0) early_width = width, early_height = height;
      const bool left_out = std::find(args.exclude.begin(), args.exclude.end(), number) != args.exclude.end();
      const TFrameOptions options = FrameOptionsFor(args, width, height);
      const int cropped_width = std::max(1, width - options.crop_left - options.crop_right);
      const int cropped_height = std::max(1, height - options.crop_top - options.crop_bottom);
      int64_t frame_bytes = int64_t(width) * height;
      try {
        if (const auto size = ResampledSize(cropped_width, cropped_height, options))
          frame_bytes = int64_t(size->first) * size->second;
      } catch (const std::exception&) {
        return;  // the build says what is wrong with the size
      }
      if (left_out || width != early_width || height != early_height ||
          int64_t(early.Count() + 1) * std::max<int64_t>(frame_bytes, 1) > kEarlyBytes) {
        return;
      }
      early.Add(file_name, workers.Run([file_name, options] { return ReduceFrameFile(file_name, options); }));
    });
  }
  const TCaptureResult captured = RunSequenceCapture(capture_window, capture_graph, flag, folder);
  if (captured.outcome == TCaptureOutcome::Refused) throw TUserError{capture_window.Refusal()};

  TFrameList& frame_list = capture_window.Frames();
  const int captured_count = static_cast<int>(frame_list.frames.size());
  if (captured_count == 0) {
    throw TUserError{"the range " + TimeToText(start) + " to " + TimeToText(end) +
                     " is shorter than the time between frames (" + std::to_string(args.latency) +
                     " ms): no frame to capture"};
  }
  for (int n : args.exclude) {
    if (n > captured_count) {
      throw TUserError{"--exclude: frame " + std::to_string(n) + " was not captured (there are " +
                       std::to_string(captured_count) + ")"};
    }
  }
  std::vector<int> rows;
  for (int n : args.exclude) rows.push_back(n - 1);
  SetExcluded(frame_list, rows, true);
  if (frame_list.IncludedCount() == 0) throw TUserError{"--exclude leaves no frame to build"};
  PrintDetail("captured " + std::to_string(captured_count) + " frames");

  const TFrameOptions options = FrameOptionsFor(args, capture_window.ReferenceWidth(), capture_window.ReferenceHeight());
  // Reduced for another picture size than the build's (the video changed
  // size during the capture): not the frames the build would make.
  if (options.reference_width != early_width || options.reference_height != early_height) early.Clear();
  frame_list.speed_percent = args.edits.speed_percent;
  frame_list.order = args.edits.order;
  int frames_built = 0;
  int64_t centiseconds = 0;
  const TBuildInto build = [&](const TFrameOptions& frame_options, int lossy, TStream& gif, const std::string& stage) {
    TCliBuildWindow build_window(args.latency, frame_list, frame_options, bar, stage);
    TGifStreamSink sink(gif, &workers, lossy);
    TCountingSink counted(sink);
    BuildFrames(build_window, counted, nullptr, &workers, &early);
    frames_built = counted.Frames();
    centiseconds = counted.Centiseconds();
  };
  int64_t bytes = 0;
  if (in_memory) {
    TMemoryStream memory;
    std::unique_ptr<TMemoryStream> chosen;
    if (args.max_size) {
      chosen = BuildToFit(*args.max_size, options, args.lossy, build);
    } else {
      chosen = std::make_unique<TMemoryStream>();
      build(options, args.lossy, *chosen, "build");
    }
    bytes = chosen->Size();
    if (to_stdout) {
      WriteStandardOutput(chosen->Memory(), size_t(bytes));
    } else {
      TFileStream gif(output->TempPath(), fmCreate);
      gif.WriteBuffer(chosen->Memory(), bytes);
    }
  } else {
    // Each frame is written as soon as it is built; only the finished file
    // replaces the target.
    TFileStream gif(output->TempPath(), fmCreate);
    build(options, args.lossy, gif, "build");
    bytes = gif.Size();
  }
  if (output) output->Commit();
  bar.Finish();
  PrintClosingLine(args.output, bytes, frames_built, centiseconds);
}

}  // namespace

int RunConvertCommand(const std::vector<std::string>& arguments) {
  static const std::string usage = std::string(kConvertUsageHead) + kConvertOptionsUsage + kEditOptionsUsage +
                                   kConvertUsageEnd + kByteSizeUsage;
  return RunCliCommand({"convert", usage.c_str()}, [&] {
    TConvertArgs args;
    const std::vector<std::string> videos = WalkArgs(
        arguments, [&](const std::string& arg, TArgWalker& walker) { return TakeConvertOption(arg, walker, args); });
    if (videos.size() != 1) throw TUsageError{"convert takes one VIDEO"};
    args.video = videos[0];
    CheckConvertArgs(args, "convert");
    Convert(args);
  });
}
