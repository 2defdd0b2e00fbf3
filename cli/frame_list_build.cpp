#include "cli/frame_list_build.h"

#include <cstdio>
#include <functional>
#include <memory>

#include "assembly/build_pipeline.h"
#include "assembly/frame_sink.h"
#include "cli/size_search.h"
#include "cli/video_command.h"
#include "gif/gif_image.h"
#include "platform/stream.h"
#include "platform/worker_pool.h"

namespace {

class TCliBuildWindow : public TBuildWindow, public TCliProgress {
 public:
  TCliBuildWindow(int32_t latency, const TFrameList& frames, const TFrameOptions& options,
                  TProgressBar& bar)
      : TCliProgress("build", bar), latency_(latency), frames_(frames), options_(options) {}

  int32_t Latency() override { return latency_; }
  TFrameList FrameList() override { return frames_; }
  TFrameOptions FrameOptions() override { return options_; }
  void ShowAnimation(std::unique_ptr<TGIFImage>) override {}

 private:
  int32_t latency_;
  const TFrameList& frames_;
  TFrameOptions options_;
};

// Builds the animation with `options` and `lossy` into `gif`.
using TBuildInto = std::function<void(const TFrameOptions& options, int lossy, TStream& gif)>;

// Searches the size ladder for the best animation of at most `limit` bytes,
// says what it chose on stdout and gives its bytes.
std::unique_ptr<TMemoryStream> BuildToFit(int64_t limit, const TFrameOptions& options, int lossy,
                                          const TBuildInto& build) {
  std::unique_ptr<TMemoryStream> chosen;  // the last build that fitted: the earliest step found
  const TSizeSettings start{options.tolerance, lossy,
                            ParseIntIn(options.zoom_text, 1, 500).value_or(100)};
  const TSizeChoice choice = SearchSize(SizeLadder(start), limit, [&](const TSizeSettings& step) {
    TFrameOptions step_options = options;
    step_options.tolerance = step.tolerance;
    step_options.zoom_text = std::to_string(step.zoom);
    auto gif = std::make_unique<TMemoryStream>();
    build(step_options, step.lossy, *gif);
    const int64_t size = gif->Size();
    if (size <= limit) chosen = std::move(gif);
    return size;
  });
  std::printf("%s\n", DescribeChoice(choice, limit).c_str());
  if (!choice.fits) {
    throw TUserError{"--max-size: even the smallest settings give " + std::to_string(choice.bytes) +
                     " bytes"};
  }
  return chosen;
}

}  // namespace

TFrameOptions BuildFrameOptions(const TBuildArgs& args, int reference_width, int reference_height) {
  TFrameOptions options = args.frame;
  options.caption = args.edits.caption;
  options.reference_width = reference_width;
  options.reference_height = reference_height;
  return options;
}

void BuildFrameListToFile(const TFrameList& frames, const TBuildArgs& args, int32_t latency_ms,
                          int reference_width, int reference_height, TOutputFile& output,
                          TWorkerPool& workers, TProgressBar& bar) {
  const TFrameOptions options = BuildFrameOptions(args, reference_width, reference_height);
  const TBuildInto build = [&](const TFrameOptions& frame_options, int lossy, TStream& gif) {
    TCliBuildWindow build_window(latency_ms, frames, frame_options, bar);
    TGifStreamSink sink(gif, &workers, lossy);
    BuildFrames(build_window, sink, nullptr, &workers);
  };
  if (args.max_size) {
    const std::unique_ptr<TMemoryStream> chosen =
        BuildToFit(*args.max_size, options, args.lossy, build);
    TFileStream gif(output.TempPath(), fmCreate);
    gif.WriteBuffer(chosen->Memory(), chosen->Size());
  } else {
    // Each frame is written as soon as it is built; only the finished file
    // replaces the target.
    TFileStream gif(output.TempPath(), fmCreate);
    build(options, args.lossy, gif);
  }
  output.Commit();
}
