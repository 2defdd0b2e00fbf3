// Decoding full-HD frames as the window's player does (decode, convert to
// Bgr24 with the stream's colours), on a clip of pixel-sharp test patterns
// and on one of soft photo-like colours. The counter is frames per second.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <memory>
#include <stdexcept>

#include "platform/media/media_source.h"
#include "tests/platform/media/clip_maker.h"
#include "tests/platform/media/colour_clip.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kFrames = 25;

// The clip is built on the first call only and held in a function-local static, so the file lasts
// for the whole process. The returned reference points into that static.
const std::string& SharpClip() {
  static std::unique_ptr<test_clips::TempClip> clip;
  if (!clip) {
    test_clips::ClipOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.frames = kFrames;
    options.audio = false;
    clip = std::make_unique<test_clips::TempClip>(options);
  }
  return clip->path();
}

const std::string& SoftClip() {
  static std::unique_ptr<test_clips::TempFile> file;
  if (!file) {
    // The temporary file starts empty and serves only as a named .mkv path. MakeColourClip then
    // writes the clip there.
    file = std::make_unique<test_clips::TempFile>(std::vector<uint8_t>{}, ".mkv");
    test_clips::ColourClipOptions options;
    options.width = kWidth;
    options.height = kHeight;
    // 4:2:0 YUV with BT.709 colours: the player must convert chroma and matrix for every frame.
    options.pixel_format = AV_PIX_FMT_YUV420P;
    options.matrix = AVCOL_SPC_BT709;
    options.frames = kFrames;
    test_clips::MakeColourClip(file->path(), test_clips::TestPicture(kWidth, kHeight), options);
  }
  return file->path();
}

// Each iteration reopens the file, so opening and probing are timed with decoding. frames counts
// across all iterations, and kIsRate divides that total by elapsed time to give frames per second.
void DecodeEveryFrame(benchmark::State& state, const std::string& (*clip)()) {
  const std::string& path = clip();
  int frames = 0;
  for (auto _ : state) {
    auto source = media_detail::MediaSource::OpenFile(path);
    // The loop ends when NextVideoFrame returns an empty pointer at the end of the stream.
    while (TVideoFramePtr frame = source->NextVideoFrame()) {
      benchmark::DoNotOptimize(frame->Pixels());
      ++frames;
    }
  }
  state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(DecodeEveryFrame, sharp_1080p, SharpClip)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(DecodeEveryFrame, soft_1080p, SoftClip)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_MAIN();
