// Grabbing a sequence of frames through the graph (seek while paused, wait
// for the sample, copy it into a bitmap) against FFmpeg decoding the same
// stretch once straight through. The sequence capture of the program grabs
// this way; the grabs should cost little more than the straight decode.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>

#include "platform/bitmap.h"
#include "platform/media/media_graph.h"
#include "tests/platform/media/clip_maker.h"

namespace {

using test_clips::ClipContainer;

constexpr int64_t kMs = 10000;
constexpr int64_t kStartMs = 3000;
constexpr int kGrabs = 16;
constexpr int64_t kStepMs = 250;

const test_clips::TempClip& Clip(ClipContainer container) {
  static std::map<ClipContainer, std::unique_ptr<test_clips::TempClip>> clips;
  auto& clip = clips[container];
  if (!clip) {
    test_clips::ClipOptions options;
    options.container = container;
    options.width = 640;
    options.height = 480;
    options.frames = 250;  // 10 s at 25 fps
    options.keyframe_interval = container == ClipContainer::MpegPs ? 15 : 50;
    clip = std::make_unique<test_clips::TempClip>(options);
  }
  return *clip;
}

void GrabSixteenFrames(benchmark::State& state, ClipContainer container) {
  TMediaGraph graph;
  graph.Activate();
  graph.RenderFile(Clip(container).path());
  graph.Pause();
  graph.WaitUntilIdle(std::chrono::seconds(10));
  TBitmap bitmap;
  for (auto _ : state) {
    for (int n = 0; n < kGrabs; ++n) {
      graph.SetPosition((kStartMs + n * kStepMs) * kMs);
      if (!graph.WaitUntilIdle(std::chrono::seconds(10))) throw std::runtime_error("no sample");
      graph.SampleGrabber().CopyLastSample(bitmap);
    }
    benchmark::DoNotOptimize(bitmap.ScanLine(0));
  }
}

// The same stretch decoded straight through with FFmpeg's API: seek to the
// key frame before the start, decode every frame to the last grab.
void StraightDecode(benchmark::State& state, ClipContainer container) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, Clip(container).path().c_str(), nullptr, nullptr) < 0 ||
      avformat_find_stream_info(format, nullptr) < 0)
    throw std::runtime_error("cannot open the clip");
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  AVStream* stream = format->streams[index];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  AVCodecContext* decoder = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(decoder, stream->codecpar);
  decoder->thread_count = 1;
  avcodec_open2(decoder, codec, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  const AVRational ms{1, 1000};
  const int64_t origin = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  const int64_t start = origin + av_rescale_q(kStartMs, ms, stream->time_base);
  const int64_t last = origin + av_rescale_q(kStartMs + (kGrabs - 1) * kStepMs, ms, stream->time_base);

  // Decodes from a seek to `from` until the frame at `last`; false when the
  // first frame came after `start`, as MPEG program streams may land.
  auto decode_from = [&](int64_t from, int& frames) {
    avformat_seek_file(format, index, INT64_MIN, from, from, 0);
    avcodec_flush_buffers(decoder);
    bool first = true;
    while (av_read_frame(format, packet) >= 0) {
      const bool video = packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0;
      av_packet_unref(packet);
      while (video && avcodec_receive_frame(decoder, frame) >= 0) {
        const int64_t ts = frame->best_effort_timestamp;
        av_frame_unref(frame);
        ++frames;
        if (first && ts > start) return false;
        first = false;
        if (ts >= last) return true;
      }
    }
    return true;
  };
  const int64_t second = av_rescale_q(1000, ms, stream->time_base);
  for (auto _ : state) {
    int frames = 0;
    for (int64_t back = 0; !decode_from(start - back, frames); back += second) {
    }
    benchmark::DoNotOptimize(frames);
    state.counters["frames"] = frames;
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&format);
}

BENCHMARK_CAPTURE(GrabSixteenFrames, mpeg1_ps, ClipContainer::MpegPs)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(StraightDecode, mpeg1_ps, ClipContainer::MpegPs)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(GrabSixteenFrames, mp4, ClipContainer::Mp4)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(StraightDecode, mp4, ClipContainer::Mp4)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
