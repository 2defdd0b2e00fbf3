// vaglo-cli convert: the window's sequence capture and build without a window.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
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
#include "cli/size_search.h"
#include "cli/build_options.h"
#include "cli/edit_options.h"
#include "cli/frame_list_build.h"
#include "cli/video_command.h"
#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/media/media_graph.h"
#include "platform/stream.h"
#include "platform/worker_pool.h"

namespace {

const char kConvertUsage[] =
    "Usage: vaglo-cli convert VIDEO -o OUT.gif [options]\n"
    "\n"
    "Captures one frame every LATENCY milliseconds from START up to (not including)\n"
    "END and builds an animated GIF from them, as the window's \"Convert to GIF\" does.\n"
    "\n"
    "Options:\n"
    "  -o, --output FILE      the GIF to write (replaced only when complete)\n"
    "  --start TIME           start of the range (default 0)\n"
    "  --end TIME             end of the range (default, and at most: the end of the video)\n"
    "  --latency MS           interval between frames, 25..5000 (default 250)\n";
const char kConvertOwnUsage[] =
    "  --exclude N,N,...      leave frames out (numbered from 1, as captured; may be repeated)\n"
    "  --frames-dir DIR       keep the frame files in DIR (default: a private\n"
    "                         temporary folder, removed afterwards); one run at a time\n";
const char kConvertUsageEnd[] =
    "\n"
    "TIME is seconds (12.5) or H:MM:SS.T.\n";

struct TConvertArgs {
  std::string video;
  std::string output;
  std::optional<int32_t> start_ms;
  std::optional<int32_t> end_ms;
  int latency = 250;
  TBuildArgs build;
  std::vector<int> exclude;
  std::string frames_dir;
};

TConvertArgs ParseConvertArgs(const std::vector<std::string>& arguments) {
  TConvertArgs args;
  args.video = WalkVideoArgs("convert", arguments, [&](const std::string& arg, TArgWalker& walker) {
    if (arg == "-o" || arg == "--output") {
      args.output = walker.Value(arg);
    } else if (arg == "--start" || arg == "--end") {
      (arg == "--start" ? args.start_ms : args.end_ms) = TimeValue(walker, arg);
    } else if (arg == "--latency") {
      const std::string text = walker.Value(arg);
      const auto latency = ParseIntIn(text, 25, 5000);
      if (!latency)
        throw TUsageError{"--latency: '" + text +
                         "' is not a number of milliseconds from 25 to 5000"};
      args.latency = *latency;
    } else if (arg == "--exclude") {
      const std::string text = walker.Value(arg);
      const auto frames = ParseIntList(text, 1, kMaxCaptureFrames);
      if (!frames)
        throw TUsageError{"--exclude: '" + text + "' is not a list of frame numbers N,N,..."};
      args.exclude.insert(args.exclude.end(), frames->begin(), frames->end());  // repeats add up
    } else if (arg == "--frames-dir") {
      args.frames_dir = walker.Value(arg);
    } else if (TakeBuildOption(arg, walker, args.build)) {
    } else {
      return false;
    }
    return true;
  });
  if (args.output.empty()) throw TUsageError{"convert needs -o OUT.gif"};
  return args;
}

// The window's side of the capture, without a window: the marks and latency are
// fixed, the captured frames go to a frame list, progress goes to the bar.
class TCliCaptureWindow : public TCaptureWindow, public TCliProgress {
 public:
  TCliCaptureWindow(int32_t start, int32_t end, int32_t latency, TProgressBar& bar)
      : TCliProgress("capture", bar), start_(start), end_(end), latency_(latency) {}

  int32_t Latency() override { return latency_; }
  int32_t StartPos() override { return start_; }
  int32_t EndPos() override { return end_; }
  void ShowMessage(const std::string& text) override { refusal_ = text; }
  void EnableStep2Buttons() override {}
  void ClearFrameList() override { frames_.frames.clear(); }
  void SetReferenceFrame(const TBitmap& frame) override {
    reference_width_ = const_cast<TBitmap&>(frame).Width();
    reference_height_ = const_cast<TBitmap&>(frame).Height();
  }
  void AddFrameItem(const TCapturedFrame& captured, const TBitmap& frame) override {
    TFrameEntry entry;
    entry.file_name = captured.file_name;
    entry.source_time = captured.source_ms / 1000.0;
    entry.caption = captured.caption;
    frames_.frames.push_back(std::move(entry));
    if (grabbed_) grabbed_(frames_.frames.back(), frame, static_cast<int>(frames_.frames.size()));
  }
  // Told of each frame as it is listed, with its picture and its number (from 1).
  using TGrabbed = std::function<void(const TFrameEntry&, const TBitmap&, int)>;
  void OnFrameGrabbed(TGrabbed grabbed) { grabbed_ = std::move(grabbed); }
  void RefreshPreview() override {}

  const std::string& Refusal() const { return refusal_; }
  TFrameList& Frames() { return frames_; }
  int ReferenceWidth() const { return reference_width_; }
  int ReferenceHeight() const { return reference_height_; }

 private:
  int32_t start_, end_, latency_;
  std::string refusal_;
  TFrameList frames_;
  int reference_width_ = 0;
  int reference_height_ = 0;
  TGrabbed grabbed_;
};

// Refuses, before the capture, a build that cannot fit in memory.
void RefuseBuildBeyondMemory(TCommandVideo& video, const TConvertArgs& args, int32_t start, int32_t end) {
  if (CheckCaptureRange(start, end, args.latency)) return;  // the capture refuses it with its own message
  const int32_t captured = FrameCountOf(start, end, args.latency);
  std::set<int> left_out;
  for (int n : args.exclude) {
    if (n <= captured) left_out.insert(n);
  }
  const int built = captured - static_cast<int>(left_out.size());
  TFrameOptions options = args.build.frame;
  options.reference_width = video.graph.VideoWidth();
  options.reference_height = video.graph.VideoHeight();
  const int shown = PlayedCount(built, args.build.edits.order);
  const TBuildHolding holding{TWorkerPool::FrameThreads(), args.build.max_size.has_value()};
  const uint64_t needed =
      EstimateBuildBytes(options.reference_width, options.reference_height, options, shown, holding);
  if (const auto refusal = CheckBuildFits(needed, AvailableMemoryBytes())) {
    throw TUserError{*refusal + " (" + std::to_string(built) + " frames of " +
                     std::to_string(options.reference_width) + "x" + std::to_string(options.reference_height) +
                     "); choose a shorter range, a longer --latency, a smaller --zoom or a --crop"};
  }
}

void Convert(const TConvertArgs& args) {
  InitializeGIFUnit();
  TOutputFile output(args.output, {args.video});  // fails before any work when the target cannot be written

  TCommandVideo video(args.video);
  const int32_t duration = video.graph.DurationMs();
  const int32_t start = args.start_ms.value_or(0);
  // The range ends at the video's end: past it there is no new picture to capture.
  const int32_t end = std::min(args.end_ms.value_or(duration), duration);
  if (start > duration) throw video.PastTheEnd("--start", start);
  RefuseBuildBeyondMemory(video, args, start, end);

  // A build that shows each frame once, in capture order, takes the frames
  // from memory as they are grabbed; frame files are written only for
  // --frames-dir and for builds that read frames again (other orders, the
  // tries of --max-size).
  const bool streamed = !args.build.max_size && args.build.edits.order == TFrameOrder::Forward;
  std::optional<TCommandFrameFolder> frame_folder;
  if (!streamed || !args.frames_dir.empty()) frame_folder.emplace(args.frames_dir);

  // Declared after the folder: the workers end their jobs before it goes.
  TWorkerPool workers(TWorkerPool::FrameThreads());

  TProgressBar bar;
  TSampleFlag flag;
  TSampleFlagConnection connection(video.graph, flag);
  TMediaCaptureGraph capture_graph(video.graph);
  TCliCaptureWindow capture_window(start, end, args.latency, bar);
  std::optional<TFileStream> streamed_gif;
  std::optional<TGifStreamSink> streamed_sink;
  std::optional<TFrameBuild> streamed_build;
  if (streamed) {
    // Each frame goes to the workers as it is grabbed and out to the file as
    // soon as the next one is known. The crop is measured on the first
    // frame's size.
    streamed_gif.emplace(output.TempPath(), fmCreate);
    streamed_sink.emplace(*streamed_gif, &workers, args.build.lossy);
    streamed_build.emplace(*streamed_sink, &workers);
    TFrameList timing;
    timing.speed_percent = args.build.edits.speed_percent;
    capture_window.OnFrameGrabbed([&, timing, reference = std::optional<TFrameOptions>()](
                                      const TFrameEntry& entry, const TBitmap& frame, int number) mutable {
      if (!reference) {
        reference = BuildFrameOptions(args.build, capture_window.ReferenceWidth(), capture_window.ReferenceHeight());
      }
      if (std::find(args.exclude.begin(), args.exclude.end(), number) != args.exclude.end()) return;
      auto picture = std::make_shared<TBitmap>();
      picture->Assign(const_cast<TBitmap*>(&frame));  // shares the grab's pixels
      streamed_build->Add(TFramePicture{std::move(picture), {}}, *reference, FrameDelay(timing, entry, args.latency));
    });
  }
  const TCaptureResult captured =
      frame_folder ? RunSequenceCapture(capture_window, capture_graph, flag, frame_folder->Folder())
                   : RunSequenceCapture(capture_window, capture_graph, flag);
  if (captured.outcome == TCaptureOutcome::Refused) throw TUserError{capture_window.Refusal()};

  TFrameList& frame_list = capture_window.Frames();
  const int captured_count = static_cast<int>(frame_list.frames.size());
  if (captured_count == 0) {
    throw TUserError{"the range " + TimeToText(start) + " to " + TimeToText(end) +
                     " is shorter than --latency " + std::to_string(args.latency) + " ms: no frame to capture"};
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

  if (streamed) {
    streamed_build->Finish();
    streamed_gif.reset();  // closed before it replaces the target
    output.Commit();
    return;
  }
  const int reference_width = capture_window.ReferenceWidth();
  const int reference_height = capture_window.ReferenceHeight();
  frame_list.speed_percent = args.build.edits.speed_percent;
  frame_list.order = args.build.edits.order;
  BuildFrameListToFile(frame_list, args.build, args.latency, reference_width, reference_height, output,
                       workers, bar);
}

}  // namespace

int RunConvertCommand(const std::vector<std::string>& args) {
  static const std::string usage = std::string(kConvertUsage) + kBuildOptionsUsage + kConvertOwnUsage + kEditOptionsUsage + kConvertUsageEnd;
  return RunCliCommand({"convert", usage.c_str()}, args, [&] { Convert(ParseConvertArgs(args)); });
}
