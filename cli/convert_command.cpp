// vaglo-cli convert: the window's sequence capture and build without a window.
#include <algorithm>
#include <cstdio>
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
#include "capture/media_capture_graph.h"
#include "capture/range_marks.h"
#include "capture/range_text.h"
#include "capture/sequence_capture.h"
#include "capture/time_text.h"
#include "cli/build_options.h"
#include "cli/convert_sources.h"
#include "cli/byte_size.h"
#include "cli/closing_line.h"
#include "cli/command_output.h"
#include "cli/convert_options.h"
#include "cli/edit_options.h"
#include "cli/frame_list_build.h"
#include "cli/messages.h"
#include "cli/picture_output.h"
#include "cli/standard_streams.h"
#include "cli/video_command.h"
#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/media/media_graph.h"
#include "platform/worker_pool.h"

namespace {

const char kConvertUsageHead[] =
    "Usage: vaglo-cli convert VIDEO -o OUT.gif [options]\n"
    "       vaglo-cli convert IN.gif -o OUT.gif [options]\n"
    "       vaglo-cli convert PICTURE|FOLDER... -o OUT.gif [options]\n"
    "\n"
    "Captures one frame every LATENCY milliseconds (or FPS times a second) from\n"
    "START up to (not including) END and builds an animated GIF from them, as the\n"
    "window's \"Convert to GIF\" does. VIDEO - reads the video from standard input.\n"
    "From a GIF, its frames as a viewer shows them, with their delays; from pictures\n"
    "(PNG, JPEG, BMP; a folder gives its pictures in name order), one frame each,\n"
    "LATENCY milliseconds apart, of the first picture's size.\n"
    "\n"
    "Options:\n";
const char kConvertUsageEnd[] =
    "  -q, --quiet            no progress, no notes: errors only\n"
    "  -v, --verbose          say what is done at each step\n"
    "\n"
    "TIME is seconds (12.5) or H:MM:SS.T.\n";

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
void RefuseBuildBeyondMemory(TCommandVideo& video, const TConvertArgs& args, int32_t start, int32_t end) {
  const int32_t captured = FrameCountOf(start, end, args.latency);
  std::set<int> left_out;
  for (int n : args.exclude) {
    if (n <= captured) left_out.insert(n);
  }
  const int built = captured - static_cast<int>(left_out.size());
  const TFrameOptions options = BuildFrameOptions(args.build, video.graph.VideoWidth(), video.graph.VideoHeight());
  const int shown = PlayedCount(built, args.build.edits.order);
  const TBuildHolding holding{TWorkerPool::FrameThreads(), args.build.max_size.has_value()};
  const uint64_t needed =
      EstimateBuildBytes(options.reference_width, options.reference_height, options, shown, holding);
  if (const auto refusal = CheckBuildFits(needed, AvailableMemoryBytes())) {
    throw TUserError{*refusal + " (" + std::to_string(built) + " frames of " +
                     std::to_string(options.reference_width) + "x" + std::to_string(options.reference_height) +
                     "); choose a shorter range, a lower --fps, a smaller --width or a --crop"};
  }
}

void Convert(const TConvertArgs& args) {
  InitializeGIFUnit();
  TCommandOutput output(args.output, {args.video});  // fails before any work when the target cannot be written
  // After the checks of the file itself, which say more about a folder or the input.
  CheckGifOutputName(args.output);
  RemoveStalePrivateFolders();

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
  PrintDetail(video.Name() + ": " + std::to_string(video.graph.VideoWidth()) + "x" +
              std::to_string(video.graph.VideoHeight()) + ", " + TimeToText(duration) + "; capturing " +
              TimeToText(start) + " to " + TimeToText(end) + " every " + std::to_string(args.latency) + " ms");
  RefuseBuildBeyondMemory(video, args, start, end);

  // A build that shows each frame once, in capture order, takes the frames
  // from memory as they are grabbed; frame files are written only for
  // --frames-dir and for builds that read frames again (other orders, the
  // tries of --max-size).
  const bool streamed = !args.build.max_size && args.build.edits.order == TFrameOrder::Forward;
  std::optional<TCommandFrameFolder> frame_folder;
  if (!streamed || !args.frames_dir.empty()) frame_folder.emplace(args.frames_dir);
  // Every frame written to a folder is a file: refused now rather than when
  // the disk is full part-way.
  if (frame_folder) {
    if (const auto refusal = frame_folder->Folder().CheckSpaceFor(FrameCountOf(start, end, args.latency),
                                                                  video.graph.VideoWidth(), video.graph.VideoHeight())) {
      throw TUserError{*refusal + "; choose a shorter range, a longer --latency or a --frames-dir with more room"};
    }
  }

  // Declared after the folder: the workers end their jobs before it goes.
  TWorkerPool workers(TWorkerPool::FrameThreads());

  TProgressBar bar;
  TSampleFlag flag;
  TSampleFlagConnection connection(video.graph, flag);
  TMediaCaptureGraph capture_graph(video.graph);
  TCliCaptureWindow capture_window(start, end, args.latency, bar);
  std::optional<TFileStream> streamed_gif;
  std::optional<TGifStreamSink> streamed_sink;
  std::optional<TCountingSink> streamed_count;
  std::optional<TFrameBuild> streamed_build;
  if (streamed) {
    // Each frame goes to the workers as it is grabbed and out to the file as
    // soon as the next one is known. The crop is measured on the first
    // frame's size.
    streamed_gif.emplace(output.TempPath(), fmCreate);
    streamed_sink.emplace(*streamed_gif, &workers, TGifEncodeSettings{cmLZW, args.build.lossy});
    streamed_count.emplace(*streamed_sink);
    streamed_build.emplace(*streamed_count, &workers);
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
      TFrameOptions options = *reference;
      options.caption = CaptionOfItem(options.caption, number - 1);
      streamed_build->Add(TFramePicture{std::move(picture), {}}, options, FrameDelay(timing, entry, args.latency));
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

  if (streamed) {
    streamed_build->Finish();
    streamed_gif.reset();  // closed before it replaces the target
    const int64_t bytes = output.Size();
    output.Commit();
    bar.Finish();
    PrintClosingLine(output.Name(), bytes, streamed_count->Frames(), streamed_count->Centiseconds());
    return;
  }
  const int reference_width = capture_window.ReferenceWidth();
  const int reference_height = capture_window.ReferenceHeight();
  frame_list.speed_percent = args.build.edits.speed_percent;
  frame_list.order = args.build.edits.order;
  BuildFrameListToFile(frame_list, args.build, args.latency, reference_width, reference_height, output,
                       workers, bar);
}

// convert from a GIF or pictures: their frames go to the frame folder, then
// the build runs as after a capture.
void ConvertFrameSources(const TConvertArgs& args, const std::vector<std::string>& inputs) {
  InitializeGIFUnit();
  if (args.start_ms || args.end_ms) {
    throw TUsageError{"--start and --end choose a stretch of a video; a GIF or pictures are taken whole"};
  }
  TCommandOutput output(args.output, inputs);  // fails before any work when the target cannot be written
  const TCommandFrameFolder frames(args.frames_dir);
  TOpenedFrames opened = OpenFrameSources(inputs, frames.Folder());

  const TFrameOptions options = BuildFrameOptions(args.build, opened.width, opened.height);
  const int count = static_cast<int>(opened.list.frames.size());
  const TBuildHolding holding{TWorkerPool::FrameThreads(), args.build.max_size.has_value()};
  const uint64_t needed = EstimateBuildBytes(opened.width, opened.height, options,
                                             PlayedCount(count, args.build.edits.order), holding);
  if (const auto refusal = CheckBuildFits(needed, AvailableMemoryBytes())) {
    throw TUserError{*refusal + " (" + std::to_string(count) + " frames of " + std::to_string(opened.width) + "x" +
                     std::to_string(opened.height) + "); choose fewer frames, a smaller --zoom or a --crop"};
  }
  for (int n : args.exclude) {
    if (n > count) {
      throw TUserError{"--exclude: frame " + std::to_string(n) + " is not among the " + std::to_string(count) +
                       " frames"};
    }
  }
  std::vector<int> rows;
  for (int n : args.exclude) rows.push_back(n - 1);
  SetExcluded(opened.list, rows, true);
  if (opened.list.IncludedCount() == 0) throw TUserError{"--exclude leaves no frame to build"};

  TWorkerPool workers(TWorkerPool::FrameThreads());
  TProgressBar bar;
  opened.list.speed_percent = args.build.edits.speed_percent;
  opened.list.order = args.build.edits.order;
  BuildFrameListToFile(opened.list, args.build, args.latency, opened.width, opened.height, output, workers, bar);
}

}  // namespace

int RunConvertCommand(const std::vector<std::string>& arguments) {
  static const std::string usage = std::string(kConvertUsageHead) + kConvertOptionsUsage + kBuildOptionsUsage +
                                   kConvertOwnUsage + kEditOptionsUsage + kConvertUsageEnd + kByteSizeUsage;
  return RunCliCommand({"convert", usage.c_str()}, [&] {
    TConvertArgs args;
    const std::vector<std::string> videos = WalkArgs(
        arguments, [&](const std::string& arg, TArgWalker& walker) { return TakeConvertOption(arg, walker, args); });
    if (videos.empty()) throw TUsageError{"convert takes one VIDEO, a GIF or pictures"};
    args.video = videos[0];
    if (args.output.empty()) throw TUsageError{"convert needs -o OUT.gif"};
    CheckBuildArgs(args.build);
    if (videos.size() == 1 && !AreFrameSources(videos)) {
      Convert(args);
    } else {
      ConvertFrameSources(args, videos);
    }
  });
}
