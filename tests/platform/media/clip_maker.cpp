/*
 * Builds small media files with FFmpeg for tests and reads frame numbers back from decoded
 * pictures. MakeClip picks the encoders and muxer for a container, opens one or two video tracks
 * and an optional audio track, and feeds whichever track is earliest in time. Each video frame is
 * a 4 × 4 grid of dark and light blocks spelling the frame number plus check bits, and each audio
 * frame is a 440 Hz tone. ReadFrameNumber reads the grid back from a BGR image, and FrameAtMs
 * gives the frame expected at a time. TempClip and TempFile own uniquely named temporary files and
 * delete them on destruction.
 */
#include "tests/platform/media/clip_maker.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <unistd.h>

namespace test_clips {
namespace {

constexpr int kGridColumns = 4;
constexpr int kGridRows = 4;
constexpr int kNumberBits = 12;
constexpr int kAudioRate = 44100;

// XOR of the number's three 4-bit nibbles and 0x5. An all-dark picture (bits 0) therefore fails
// the check, since CheckBits(0) is 0x5, not 0.
int CheckBits(int number) { return (number ^ (number >> 4) ^ (number >> 8) ^ 0x5) & 0xF; }

uint16_t PatternFor(int number) {
  // Only the low 12 bits are drawn, so frame numbers wrap every 4096, and the check nibble fills
  // bits 12–15. For example, frame 0 gives 0x5000.
  number &= (1 << kNumberBits) - 1;
  return static_cast<uint16_t>(number | (CheckBits(number) << kNumberBits));
}

void Check(int result, const char* step) {
  // Only negative FFmpeg results count as errors; zero and positive values pass.
  if (result < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(result, text, sizeof text);
    throw std::runtime_error(std::string("clip maker: ") + step + ": " + text);
  }
}

template <typename T>
T* CheckPtr(T* p, const char* step) {
  if (!p) throw std::runtime_error(std::string("clip maker: ") + step + " failed");
  return p;
}

struct CodecContextDeleter {
  // The FFmpeg free functions take a pointer to the pointer, so these adapters let unique_ptr
  // release the objects.
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

struct Codecs {
  const char* video = nullptr;
  const char* audio = nullptr;
  const char* muxer = nullptr;
};

// A null video name means an audio-only container and a null audio name means no audio track is
// added; a value not listed yields all nulls.
Codecs CodecsFor(ClipContainer c) {
  switch (c) {
    case ClipContainer::MpegPs: return {"mpeg1video", "mp2", "mpeg"};
    case ClipContainer::Avi: return {"mpeg4", "mp2", "avi"};
    case ClipContainer::Asf: return {"wmv2", "wmav2", "asf"};
    case ClipContainer::Mp4: return {"mpeg4", "aac", "mp4"};
    case ClipContainer::Mkv: return {"mpeg4", "mp2", "matroska"};
    case ClipContainer::Mov: return {"libx264", "aac", "mov"};
    case ClipContainer::WebM: return {"libvpx", "libvorbis", "webm"};
    case ClipContainer::MpegTs: return {"mpeg2video", "mp2", "mpegts"};
    case ClipContainer::RawH264: return {"libx264", nullptr, "h264"};
    case ClipContainer::RawMjpeg: return {"mjpeg", nullptr, "mjpeg"};
    case ClipContainer::Wav: return {nullptr, "pcm_s16le", "wav"};
    case ClipContainer::Mp3: return {nullptr, "libmp3lame", "mp3"};
  }
  return {};
}

// One encoder and the output stream it feeds.
struct Track {
  CodecContextPtr codec;
  AVStream* stream = nullptr;
  FramePtr frame;
  // Stamp of the next frame in the encoder's time base: a frame count for video (1/fps) and a
  // sample count for audio (1/44100).
  int64_t next_pts = 0;
};

void Drain(AVFormatContext* out, Track& track, AVFrame* frame) {
  // A null frame puts the encoder into flush mode, after which the loop collects every delayed
  // packet until EOF.
  Check(avcodec_send_frame(track.codec.get(), frame), "send frame to encoder");
  PacketPtr packet(av_packet_alloc());
  for (;;) {
    int r = avcodec_receive_packet(track.codec.get(), packet.get());
    // EAGAIN means the encoder wants more input; EOF means a flush has finished.
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
    Check(r, "receive packet from encoder");
    // Muxers that write edit lists need every picture's duration, the last
    // one's included, or they cut the last frame.
    if (packet->duration == 0 && track.codec->codec_type == AVMEDIA_TYPE_VIDEO) packet->duration = 1;
    // The muxer may change the stream's time base while writing the header, so each packet is
    // rescaled from the encoder's time base.
    av_packet_rescale_ts(packet.get(), track.codec->time_base, track.stream->time_base);
    packet->stream_index = track.stream->index;
    // The interleaving writer takes the packet's contents and leaves it blank, so the same packet
    // can be reused on the next pass.
    Check(av_interleaved_write_frame(out, packet.get()), "write packet");
  }
}

void DrawPattern(AVFrame* f, int number) {
  const uint16_t bits = PatternFor(number);
  for (int y = 0; y < f->height; ++y) {
    // Maps each pixel row to one of the four grid rows; for example, height 60 gives 15 pixel rows
    // per block.
    const int row = y * kGridRows / f->height;
    uint8_t* line = f->data[0] + y * f->linesize[0];
    for (int x = 0; x < f->width; ++x) {
      const int column = x * kGridColumns / f->width;
      // Bit row*4+column sets the block, so bit 0 is top-left and bit 15 bottom-right. Luma 235
      // and 16 lie far either side of the 128 threshold ReadFrameNumber uses.
      line[x] = (bits >> (row * kGridColumns + column)) & 1 ? 235 : 16;
    }
  }
  // The 4:2:0 chroma planes are half size, rounded up, and 128 makes them neutral so the picture
  // is grey; for example, width 97 needs 49 chroma samples per row.
  for (int plane = 1; plane <= 2; ++plane)
    for (int y = 0; y < (f->height + 1) / 2; ++y)
      std::fill_n(f->data[plane] + y * f->linesize[plane], (f->width + 1) / 2, uint8_t{128});
}

Track OpenVideo(AVFormatContext* out, const char* name, const ClipOptions& o, int width, int height) {
  Track t;
  const AVCodec* codec = CheckPtr(avcodec_find_encoder_by_name(name), "find video encoder");
  t.codec.reset(avcodec_alloc_context3(codec));
  AVCodecContext* c = t.codec.get();
  c->width = width;
  c->height = height;
  // The MJPEG encoder gets the full-range 4:2:0 format and every other encoder ordinary 4:2:0;
  // both match the plane layout DrawPattern fills.
  c->pix_fmt = codec->id == AV_CODEC_ID_MJPEG ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
  c->time_base = AVRational{1, o.fps};
  c->framerate = AVRational{o.fps, 1};
  c->gop_size = o.keyframe_interval;
  // B-frames stay off for WMV2 and MJPEG; other encoders take the count from the options.
  c->max_b_frames = codec->id == AV_CODEC_ID_WMV2 || codec->id == AV_CODEC_ID_MJPEG ? 0 : o.b_frames;
  c->flags |= AV_CODEC_FLAG_QSCALE;
  // Fixed-quantiser mode: global_quality is the quantizer converted to lambda units.
  c->global_quality = FF_QP2LAMBDA * o.quantizer;
  // Containers that keep codec setup in their header need the encoder to put it in extradata
  // instead of in the stream.
  if (out->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // Library encoders take their quality and speed as their own options.
  if (codec->id == AV_CODEC_ID_H264) {
    av_opt_set(c->priv_data, "preset", "veryfast", 0);
    av_opt_set(c->priv_data, "crf", "18", 0);
  } else if (codec->id == AV_CODEC_ID_VP8) {
    c->bit_rate = 1000000;
    av_opt_set(c->priv_data, "deadline", "realtime", 0);
    av_opt_set(c->priv_data, "cpu-used", "8", 0);
  }
  Check(avcodec_open2(c, codec, nullptr), "open video encoder");
  t.stream = CheckPtr(avformat_new_stream(out, nullptr), "add video stream");
  t.stream->time_base = c->time_base;
  Check(avcodec_parameters_from_context(t.stream->codecpar, c), "video parameters");
  if (o.rotation != 0) {
    auto* matrix = reinterpret_cast<int32_t*>(
        CheckPtr(av_stream_new_side_data(t.stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)), "display matrix"));
    av_display_rotation_set(matrix, o.rotation);  // a clockwise turn
  }
  // One frame buffer per track is reused for every frame; MakeClip makes it writable before each
  // redraw because the encoder may still hold a reference to it.
  t.frame.reset(av_frame_alloc());
  t.frame->format = c->pix_fmt;
  t.frame->width = c->width;
  t.frame->height = c->height;
  Check(av_frame_get_buffer(t.frame.get(), 0), "video frame buffer");
  return t;
}

Track OpenAudio(AVFormatContext* out, const char* name) {
  Track t;
  const AVCodec* codec = CheckPtr(avcodec_find_encoder_by_name(name), "find audio encoder");
  t.codec.reset(avcodec_alloc_context3(codec));
  AVCodecContext* c = t.codec.get();
  // Takes the first sample format the encoder lists, or 16-bit interleaved when it lists none;
  // FillTone must support whichever is picked.
  c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  c->sample_rate = kAudioRate;
  av_channel_layout_default(&c->ch_layout, 2);
  c->bit_rate = 128000;
  c->time_base = AVRational{1, kAudioRate};
  if (out->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  Check(avcodec_open2(c, codec, nullptr), "open audio encoder");
  t.stream = CheckPtr(avformat_new_stream(out, nullptr), "add audio stream");
  t.stream->time_base = c->time_base;
  Check(avcodec_parameters_from_context(t.stream->codecpar, c), "audio parameters");
  t.frame.reset(av_frame_alloc());
  t.frame->format = c->sample_fmt;
  t.frame->sample_rate = c->sample_rate;
  // A frame size of 0 lets the encoder take any count, so 1024 samples are used; otherwise the
  // encoder's fixed size is matched.
  t.frame->nb_samples = c->frame_size > 0 ? c->frame_size : 1024;
  Check(av_channel_layout_copy(&t.frame->ch_layout, &c->ch_layout), "audio layout");
  Check(av_frame_get_buffer(t.frame.get(), 0), "audio frame buffer");
  return t;
}

void FillTone(AVFrame* f, int64_t first_sample) {
  const int channels = f->ch_layout.nb_channels;
  const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(f->format));
  for (int i = 0; i < f->nb_samples; ++i) {
    // Phase comes from the absolute sample index, so the tone runs on unbroken across frames; 0.3
    // keeps the peak at 30% of full scale.
    const double v = 0.3 * std::sin(2 * M_PI * 440.0 * double(first_sample + i) / kAudioRate);
    for (int ch = 0; ch < channels; ++ch) {
      switch (f->format) {
        case AV_SAMPLE_FMT_S16:
        case AV_SAMPLE_FMT_S16P: {
          // Planar formats keep each channel in its own plane, indexed by i; interleaved formats
          // put all channels in plane 0 at i*channels+ch.
          auto* d = reinterpret_cast<int16_t*>(f->data[planar ? ch : 0]);
          d[planar ? i : i * channels + ch] = static_cast<int16_t>(v * 32767);
          break;
        }
        case AV_SAMPLE_FMT_S32:
        case AV_SAMPLE_FMT_S32P: {
          auto* d = reinterpret_cast<int32_t*>(f->data[planar ? ch : 0]);
          d[planar ? i : i * channels + ch] = static_cast<int32_t>(v * 2147483647.0);
          break;
        }
        case AV_SAMPLE_FMT_FLT:
        case AV_SAMPLE_FMT_FLTP: {
          auto* d = reinterpret_cast<float*>(f->data[planar ? ch : 0]);
          d[planar ? i : i * channels + ch] = static_cast<float>(v);
          break;
        }
        default:
          // Any other format the encoder picked cannot be filled, so clip creation stops with an
          // error.
          throw std::runtime_error("clip maker: unexpected audio sample format");
      }
    }
  }
}

std::string FreshTempPath(const std::string& extension) {
  // The process id separates concurrent test processes and the atomic counter separates calls
  // within one, for example vaglo-clip-4711-0.mp4, then vaglo-clip-4711-1.mp4.
  static std::atomic<int> counter{0};
  const auto dir = std::filesystem::temp_directory_path();
  return (dir / ("vaglo-clip-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + extension))
      .string();
}

}  // namespace

const std::vector<ClipContainer>& AllVideoContainers() {
  // Seven of the twelve containers; MPEG-TS, the two raw video streams and the two audio-only
  // formats are not listed.
  static const std::vector<ClipContainer> all{ClipContainer::MpegPs, ClipContainer::Avi,
                                              ClipContainer::Asf, ClipContainer::Mp4,
                                              ClipContainer::Mkv, ClipContainer::Mov,
                                              ClipContainer::WebM};
  return all;
}

const char* ContainerName(ClipContainer c) {
  switch (c) {
    case ClipContainer::MpegPs: return "mpeg_ps";
    case ClipContainer::Avi: return "avi";
    case ClipContainer::Asf: return "asf";
    case ClipContainer::Mp4: return "mp4";
    case ClipContainer::Mkv: return "mkv";
    case ClipContainer::Mov: return "mov";
    case ClipContainer::WebM: return "webm";
    case ClipContainer::MpegTs: return "mpeg_ts";
    case ClipContainer::RawH264: return "raw_h264";
    case ClipContainer::RawMjpeg: return "raw_mjpeg";
    case ClipContainer::Wav: return "wav";
    case ClipContainer::Mp3: return "mp3";
  }
  return "?";
}

const char* ContainerExtension(ClipContainer c) {
  switch (c) {
    case ClipContainer::MpegPs: return ".mpg";
    case ClipContainer::Avi: return ".avi";
    case ClipContainer::Asf: return ".wmv";
    case ClipContainer::Mp4: return ".mp4";
    case ClipContainer::Mkv: return ".mkv";
    case ClipContainer::Mov: return ".mov";
    case ClipContainer::WebM: return ".webm";
    case ClipContainer::MpegTs: return ".ts";
    case ClipContainer::RawH264: return ".h264";
    case ClipContainer::RawMjpeg: return ".mjpeg";
    case ClipContainer::Wav: return ".wav";
    case ClipContainer::Mp3: return ".mp3";
  }
  return "";
}

void MakeClip(const std::string& path, const ClipOptions& o) {
  // Silences FFmpeg's logging for the whole process, not only for this clip.
  av_log_set_level(AV_LOG_QUIET);
  const Codecs codecs = CodecsFor(o.container);
  AVFormatContext* raw = nullptr;
  Check(avformat_alloc_output_context2(&raw, nullptr, codecs.muxer, path.c_str()), "create muxer");
  // Closes the output file only if avio_open opened it, then frees the context, both on success
  // and when an exception escapes.
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> out(raw, [](AVFormatContext* f) {
    if (f->pb) avio_closep(&f->pb);
    avformat_free_context(f);
  });

  const bool has_video = codecs.video != nullptr;
  // Audio-only containers always get audio whatever o.audio says; raw video containers never do,
  // since they list no audio encoder.
  const bool has_audio = (o.audio && codecs.audio) || !has_video;
  const bool has_second = has_video && o.second_width > 0 && o.second_height > 0;
  Track video, audio, second;
  if (has_video) video = OpenVideo(out.get(), codecs.video, o, o.width, o.height);
  if (has_second) {
    second = OpenVideo(out.get(), codecs.video, o, o.second_width, o.second_height);
    // With two video streams, marked_default 1 or 2 chooses which one carries the default flag;
    // any other value marks neither.
    video.stream->disposition = o.marked_default == 1 ? AV_DISPOSITION_DEFAULT : 0;
    second.stream->disposition = o.marked_default == 2 ? AV_DISPOSITION_DEFAULT : 0;
  }
  if (has_audio) audio = OpenAudio(out.get(), codecs.audio);

  // The file: prefix makes FFmpeg treat the path as a local file even if it contains a colon.
  Check(avio_open(&out->pb, ("file:" + path).c_str(), AVIO_FLAG_WRITE), "open output file");
  // A live recording cannot go back to write its duration and index.
  if (o.streamed) out->pb->seekable = 0;
  AVDictionary* muxer_options = nullptr;
  // faststart has the MP4/MOV muxer move its index ahead of the media data when finishing.
  if (o.index_first) av_dict_set(&muxer_options, "movflags", "faststart", 0);
  // Matroska marks the streams as they are set here, not the first of each kind.
  if (has_second) av_dict_set(&muxer_options, "default_mode", "passthrough", 0);
  const int header = avformat_write_header(out.get(), &muxer_options);
  av_dict_free(&muxer_options);
  // Checked only after freeing the dictionary, so the options are released even when the header
  // fails.
  Check(header, "write header");

  // Audio as long as the video: for example, 30 frames at 25 fps give 30 × 44100 / 25 = 52920
  // samples. The last audio frame is always whole, so audio may run slightly past this.
  const int64_t total_samples = int64_t(o.frames) * kAudioRate / o.fps;
  for (;;) {
    // Feed whichever track is behind, so the muxer gets them interleaved.
    const bool video_left = has_video && video.next_pts < o.frames;
    const bool audio_left = has_audio && audio.next_pts < total_samples;
    if (!video_left && !audio_left) break;
    // av_compare_ts compares stamps across time bases, and ties go to video. For example, video
    // pts 1 at 1/25 is 40 ms, while audio pts 1024 at 1/44100 is about 23 ms, so audio is fed
    // next.
    const bool take_video =
        video_left && (!audio_left || av_compare_ts(video.next_pts, video.codec->time_base,
                                                    audio.next_pts, audio.codec->time_base) <= 0);
    if (take_video) {
      Check(av_frame_make_writable(video.frame.get()), "video frame writable");
      DrawPattern(video.frame.get(), static_cast<int>(video.next_pts));
      video.frame->pts = video.next_pts++;
      Drain(out.get(), video, video.frame.get());
      // The second stream draws the same frame number in lockstep with the first, so both show
      // matching patterns at equal times.
      if (has_second) {
        Check(av_frame_make_writable(second.frame.get()), "video frame writable");
        DrawPattern(second.frame.get(), static_cast<int>(second.next_pts));
        second.frame->pts = second.next_pts++;
        Drain(out.get(), second, second.frame.get());
      }
    } else {
      Check(av_frame_make_writable(audio.frame.get()), "audio frame writable");
      FillTone(audio.frame.get(), audio.next_pts);
      audio.frame->pts = audio.next_pts;
      audio.next_pts += audio.frame->nb_samples;
      Drain(out.get(), audio, audio.frame.get());
    }
  }
  // Each encoder is flushed so its delayed frames are written before the trailer finalises the
  // file; if any step above threw, the trailer is never written.
  if (has_video) Drain(out.get(), video, nullptr);
  if (has_second) Drain(out.get(), second, nullptr);
  if (has_audio) Drain(out.get(), audio, nullptr);
  Check(av_write_trailer(out.get()), "write trailer");
}

// The path is chosen before the body runs, and MakeClip then writes the clip there.
TempClip::TempClip(const ClipOptions& options) : path_(FreshTempPath(ContainerExtension(options.container))) {
  MakeClip(path_, options);
}

// Deletes the clip; a failure to remove it is ignored.
TempClip::~TempClip() { std::remove(path_.c_str()); }

std::vector<uint8_t> TempClip::Bytes() const {
  std::ifstream in(path_, std::ios::binary);
  // Reads the whole file; a missing or unreadable file yields an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TempFile::TempFile(const std::vector<uint8_t>& bytes, const std::string& extension)
    : path_(FreshTempPath(extension)) {
  std::ofstream out(path_, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Throws if opening or writing failed; the file closes when out leaves scope.
  if (!out) throw std::runtime_error("clip maker: cannot write " + path_);
}

TempFile::~TempFile() { std::remove(path_.c_str()); }

int ReadFrameNumber(const uint8_t* bgr, int stride, int width, int height) {
  // Returns -1 without a picture, or when a block would be under 4 pixels on a side. Bigger blocks
  // keep the averaged middle, and so count, above zero; at 16 × 16 each block is 4 pixels and its
  // middle is 2.
  if (!bgr || width < kGridColumns * 4 || height < kGridRows * 4) return -1;
  unsigned bits = 0;
  for (int row = 0; row < kGridRows; ++row) {
    for (int column = 0; column < kGridColumns; ++column) {
      // Average the middle half of the block, away from edges that ringing
      // and chroma bleeding blur.
      const int x0 = column * width / kGridColumns, x1 = (column + 1) * width / kGridColumns;
      const int y0 = row * height / kGridRows, y1 = (row + 1) * height / kGridRows;
      // Trims a quarter of the block from each side; for example, a 24-pixel block averages its
      // middle 12.
      const int qx = (x1 - x0) / 4, qy = (y1 - y0) / 4;
      long sum = 0, count = 0;
      for (int y = y0 + qy; y < y1 - qy; ++y)
        for (int x = x0 + qx; x < x1 - qx; ++x) {
          const uint8_t* p = bgr + y * stride + x * 3;
          // Approximate luma from bytes in B, G, R order, with green weighted double.
          sum += (p[0] + 2 * p[1] + p[2]) / 4;
          ++count;
        }
      // The midpoint 128 separates DrawPattern's 16 and 235 even after compression shifts them.
      if (sum / count > 128) bits |= 1u << (row * kGridColumns + column);
    }
  }
  const int number = bits & ((1 << kNumberBits) - 1);
  // The number is accepted only when the read check nibble equals the one recomputed from the 12
  // number bits; otherwise the result is -1.
  return int(bits >> kNumberBits) == CheckBits(number) ? number : -1;
}

int FrameAtMs(int64_t ms, int fps, int frames) {
  // Floors to the frame showing at ms, then clamps to 0..frames-1. For example, 1000 ms at 25 fps
  // gives 25, clamped to 19 for a 20-frame clip, and negative times give 0.
  const int64_t n = ms * fps / 1000;
  return static_cast<int>(std::clamp<int64_t>(n, 0, frames - 1));
}

}  // namespace test_clips
