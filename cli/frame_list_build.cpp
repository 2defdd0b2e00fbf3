/*
 * Turns a captured frame list into the command's GIF. TCliBuildWindow adapts a fixed latency,
 * frame list and option set to the TBuildWindow interface that BuildFrames reads, and reports
 * progress through TCliProgress. BuildFrameListToFile makes one build callback, made of a window,
 * a GIF stream sink and a counting sink. The callback runs once straight into the output's
 * temporary file, or repeatedly under BuildToFit with the chosen bytes copied in afterwards. After
 * that the output is committed and the closing line printed.
 */
#include "cli/frame_list_build.h"

#include <memory>
#include <string>
#include <tuple>

#include "assembly/build_pipeline.h"
#include "assembly/frame_sink.h"
#include "cli/closing_line.h"
#include "cli/fit_to_size.h"
#include "cli/video_command.h"
#include "gif/gif_image.h"
#include "platform/stream.h"
#include "platform/worker_pool.h"

namespace {

// One window is made for each build, inside the build callback, and holds the frame list only by
// reference.
class TCliBuildWindow : public TBuildWindow, public TCliProgress {
 public:
  TCliBuildWindow(int32_t latency, const TFrameList& frames, const TFrameOptions& options,
                  TProgressBar& bar, const std::string& stage)
      : TCliProgress(stage, bar), latency_(latency), frames_(frames), options_(options) {}

  int32_t Latency() override { return latency_; }
  TFrameList FrameList() override { return frames_; }
  TFrameOptions FrameOptions() override { return options_; }
  // Nothing is shown on the command line, so the finished animation is dropped.
  void ShowAnimation(std::unique_ptr<TGIFImage>) override {}

 private:
  int32_t latency_;
  // A reference: the caller's frame list must outlive the window, which holds because the window
  // lives only inside one build.
  const TFrameList& frames_;
  TFrameOptions options_;
};

}  // namespace

TFrameOptions BuildFrameOptions(const TBuildArgs& args, int reference_width, int reference_height) {
  TFrameOptions options = args.frame;
  options.caption = args.edits.caption;
  options.reference_width = reference_width;
  options.reference_height = reference_height;
  // A reference width of 1920 with crops of 100 and 20 gives 1800, the size ScaledSize works from.
  const int cropped_width = reference_width - args.frame.crop_left - args.frame.crop_right;
  const int cropped_height = reference_height - args.frame.crop_top - args.frame.crop_bottom;
  std::tie(options.scaled_width, options.scaled_height) = ScaledSize(args, cropped_width, cropped_height);
  return options;
}

void BuildFrameListToFile(const TFrameList& frames, const TBuildArgs& args, int32_t latency_ms,
                          int reference_width, int reference_height, TCommandOutput& output,
                          TWorkerPool& workers, TProgressBar& bar) {
  const TFrameOptions options = BuildFrameOptions(args, reference_width, reference_height);
  // The callback captures frames, workers, bar and latency by reference; it is used only within
  // this call.
  const TBuildInto build = [&](const TFrameOptions& frame_options, int lossy, TStream& gif, const std::string& stage) {
    TCliBuildWindow build_window(latency_ms, frames, frame_options, bar, stage);
    TGifStreamSink sink(gif, &workers, TGifEncodeSettings{cmLZW, lossy});
    // Wrapping the sink counts the frames and their centiseconds for the closing line.
    TCountingSink counted(sink);
    BuildFrames(build_window, counted, nullptr, &workers);
    return TBuiltFrames{counted.Frames(), counted.Centiseconds()};
  };
  TBuiltFrames built;
  // With --max-size every try stays in memory, and only the chosen bytes reach the temporary file.
  if (args.max_size) {
    const TFittedBuild chosen = BuildToFit(*args.max_size, options, args.lossy, build);
    // The stream is scoped to its branch, so the file is closed before its size is read and it is
    // committed.
    TFileStream gif(output.TempPath(), fmCreate);
    gif.WriteBuffer(chosen.bytes->Memory(), chosen.bytes->Size());
    built = chosen.built;
  } else {
    // Each frame is written as soon as it is built; only the finished file
    // replaces the target.
    TFileStream gif(output.TempPath(), fmCreate);
    built = build(options, args.lossy, gif, "build");
  }
  // The size is read before Commit, from the finished file.
  const int64_t bytes = output.Size();
  output.Commit();
  bar.Finish();
  PrintClosingLine(output.Name(), bytes, built.frames, built.centiseconds);
}
