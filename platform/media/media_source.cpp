#include "platform/media/media_source.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/media/contained_input.h"
#include "platform/media/frame_pool.h"
#include "platform/media/media_error.h"
#include "platform/media/picture_converter.h"
#include "platform/media/quarter_turn.h"
#include "platform/media/stream_extent.h"
#include "platform/media/video_stream_choice.h"

namespace media_detail {
namespace {

constexpr AVRational kHundredNs{1, 10000000};
constexpr int64_t kSecond = 10000000;
// Decoding forward is preferred to a demuxer seek up to this distance.
constexpr int64_t kForwardDecodeReach = 3 * kSecond;
// Pictures larger than this are refused rather than allocated.
constexpr int kMaxPixels = 8192 * 8192;
constexpr size_t kMaxQueuedVideoPackets = 2000;
constexpr int kMaxReadErrors = 64;
constexpr int kMaxLeadingFramesSkipped = 300;

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

std::string CodecName(AVCodecID id) {
  const AVCodecDescriptor* d = avcodec_descriptor_get(id);
  if (!d) return "unknown codec";
  return d->long_name ? d->long_name : d->name;
}

// The frame rate a stream states: its average, else the one FFmpeg guessed
// from its first timestamps; 0/1 when it states neither.
AVRational StatedFrameRate(const AVStream* st) {
  const AVRational r = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
  return r.num > 0 && r.den > 0 ? r : AVRational{0, 1};
}

std::string FrameRateText(const AVStream* st) {
  const AVRational r = StatedFrameRate(st);
  if (r.num == 0) return "";
  char text[32];
  std::snprintf(text, sizeof text, ", %.3g fps", av_q2d(r));
  return text;
}

// Bytes held in memory, read through a custom I/O context.
struct MemoryInput {
  std::vector<uint8_t> bytes;
  size_t pos = 0;

  static int Read(void* opaque, uint8_t* buf, int size) {
    auto* in = static_cast<MemoryInput*>(opaque);
    const size_t left = in->bytes.size() - in->pos;
    if (left == 0) return AVERROR_EOF;
    const size_t n = std::min(left, static_cast<size_t>(size));
    std::memcpy(buf, in->bytes.data() + in->pos, n);
    in->pos += n;
    return static_cast<int>(n);
  }
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* in = static_cast<MemoryInput*>(opaque);
    const int64_t size = static_cast<int64_t>(in->bytes.size());
    int64_t target;
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE: return size;
      case SEEK_SET: target = offset; break;
      case SEEK_CUR: target = static_cast<int64_t>(in->pos) + offset; break;
      case SEEK_END: target = size + offset; break;
      default: return AVERROR(EINVAL);
    }
    if (target < 0 || target > size) return AVERROR(EINVAL);
    in->pos = static_cast<size_t>(target);
    return target;
  }
};

// 100 ns units as H:MM:SS.T, as times are written to the user.
std::string TimeText(int64_t position) {
  const int64_t tenths = std::max<int64_t>(position, 0) / (kSecond / 10);
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%lld", static_cast<long long>(tenths / 36000),
                static_cast<long long>(tenths / 600 % 60), static_cast<long long>(tenths / 10 % 60),
                static_cast<long long>(tenths % 10));
  return text;
}

int CheckAbort(void* opaque) {
  const auto* abort = static_cast<const std::atomic<bool>*>(opaque);
  return abort && abort->load(std::memory_order_relaxed) ? 1 : 0;
}

}  // namespace

static void QuietLibraryLogs() {
  // FFmpeg's own log lines about damaged input would go to the program's
  // stderr; the graph reports failures through its errors instead.
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

struct MediaSource::Impl {
  std::string name;
  AVFormatContext* format = nullptr;
  std::unique_ptr<ContainedInput> contained;  // state of format's I/O guard
  std::unique_ptr<MemoryInput> memory;
  AVIOContext* memory_io = nullptr;

  int video_index = -1;
  AVCodecContext* video = nullptr;
  int audio_index = -1;
  AVCodecContext* audio = nullptr;
  int64_t origin = 0;  // 100 ns, absolute time of position 0
  std::vector<std::string> warnings;
  int64_t found_end = -1;  // 100 ns, absolute: where reading found the video to end

  std::unique_ptr<PictureConverter> converter;
  std::shared_ptr<FramePool> frame_pool = FramePool::Create();
  SwrContext* resampler = nullptr;
  int resampler_in_format = -1;  // the input the resampler was made for
  int resampler_in_rate = 0;
  AVChannelLayout resampler_in_layout{};
  int out_channels = 0;
  int wanted_rate = 0;      // 0: the source's own
  int wanted_channels = 0;  // 0: the source's, at most 2

  AVPacket* packet = nullptr;
  std::deque<AVPacket*> video_packets;
  bool video_drain_sent = false;
  bool video_ended = false;
  int read_errors = 0;

  AVFrame* scratch = nullptr;        // decoder output before sorting
  AVFrame* current = nullptr;        // the frame last handed out
  bool has_current = false;
  int64_t current_pos = 0;
  TVideoFramePtr current_converted;
  AVFrame* lookahead = nullptr;      // the next frame, decoded early
  bool has_lookahead = false;
  int64_t lookahead_pos = 0;
  int64_t last_video_pos = -1;
  bool need_key_frame = false;       // after a demuxer seek
  int64_t next_audio_pos = 0;

  ~Impl() {
    for (AVPacket* p : video_packets) av_packet_free(&p);
    av_packet_free(&packet);
    av_frame_free(&scratch);
    av_frame_free(&current);
    av_frame_free(&lookahead);
    swr_free(&resampler);
    av_channel_layout_uninit(&resampler_in_layout);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&format);
    if (memory_io) {
      av_freep(&memory_io->buffer);
      avio_context_free(&memory_io);
    }
  }

  [[noreturn]] void Fail(const std::string& step, int code) const {
    throw EMediaError("Cannot play \"" + name + "\": " + step + " (" + ErrorText(code) + ")");
  }
  [[noreturn]] void Fail(const std::string& step) const {
    throw EMediaError("Cannot play \"" + name + "\": " + step);
  }

  // Refuses inputs that would make the demuxer read other files: before the
  // header is read (by the demuxer `probed`), and after (a URL it asked for).
  void CheckContained(const AVInputFormat* probed) const {
    const std::string demuxer = ContainedInput::RefusedDemuxer(probed);
    if (!demuxer.empty()) Fail(demuxer);
    if (contained && !contained->RefusedUrl().empty())
      Fail("it names another file or stream (\"" + contained->RefusedUrl() +
           "\"), and only files that hold their own media are opened");
  }

  // Picks the demuxer from the first bytes, as opening would, so that a
  // refused one never reads its header.
  const AVInputFormat* Probe(AVIOContext* io, const std::string& url) const {
    const AVInputFormat* probed = nullptr;
    const int r = av_probe_input_buffer2(io, &probed, url.c_str(), nullptr, 0, 0);
    if (r < 0 || !probed) Fail("the file format is not recognised", r < 0 ? r : AVERROR_INVALIDDATA);
    CheckContained(probed);
    return probed;
  }

  AVStream* Stream(int index) const { return format->streams[index]; }
  int64_t ToPosition(int64_t ts, int index) const {
    return av_rescale_q(ts, Stream(index)->time_base, kHundredNs) - origin;
  }
  int64_t ToStreamTime(int64_t pos, int index) const {
    return av_rescale_q(pos + origin, kHundredNs, Stream(index)->time_base);
  }
  int64_t StatedFrameDuration() const {
    const AVRational r = StatedFrameRate(Stream(video_index));
    return r.num == 0 ? 0 : av_rescale_q(1, AVRational{r.den, r.num}, kHundredNs);
  }
  int64_t FrameDuration() const {
    const int64_t stated = StatedFrameDuration();
    return stated > 0 ? stated : kSecond / 25;
  }

  AVCodecContext* OpenDecoder(int index) {
    const AVCodecParameters* par = Stream(index)->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) Fail("no decoder for " + CodecName(par->codec_id));
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c) Fail("out of memory");
    int r = avcodec_parameters_to_context(c, par);
    // One decoding thread: a seek then needs no frames in flight, and the
    // streaming thread is the only thread the graph adds.
    c->thread_count = 1;
    c->max_pixels = kMaxPixels;
    c->pkt_timebase = Stream(index)->time_base;
    if (r >= 0) r = avcodec_open2(c, codec, nullptr);
    if (r < 0) {
      avcodec_free_context(&c);
      Fail("cannot open the " + CodecName(par->codec_id) + " decoder", r);
    }
    return c;
  }

  void Open() {
    CheckContained(format->iformat);
    int r = avformat_find_stream_info(format, nullptr);
    CheckContained(format->iformat);
    if (r < 0) Fail("cannot read the stream information", r);
    const VideoStreamChoice choice = ChooseVideoStream(*format, kMaxPixels);
    video_index = choice.index;
    if (!choice.note.empty()) warnings.push_back(choice.note);
    audio_index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, video_index, nullptr, 0);
    if (video_index < 0 && audio_index < 0) Fail("the file holds no video or sound stream that can be decoded");
    if (video_index >= 0) {
      video = OpenDecoder(video_index);
      converter = std::make_unique<PictureConverter>(QuarterTurnsOf(*Stream(video_index)));
    }
    if (audio_index >= 0) {
      try {
        audio = OpenDecoder(audio_index);
      } catch (const EMediaError&) {
        if (video_index < 0) throw;
        audio_index = -1;  // play the picture without sound
      }
    }
    const int main = video_index >= 0 ? video_index : audio_index;
    const AVStream* st = Stream(main);
    if (st->start_time != AV_NOPTS_VALUE)
      origin = av_rescale_q(st->start_time, st->time_base, kHundredNs);
    else if (format->start_time != AV_NOPTS_VALUE)
      origin = av_rescale_q(format->start_time, AV_TIME_BASE_Q, kHundredNs);
    packet = av_packet_alloc();
    scratch = av_frame_alloc();
    current = av_frame_alloc();
    lookahead = av_frame_alloc();
    if (!packet || !scratch || !current || !lookahead) Fail("out of memory");
  }
};

MediaSource::MediaSource(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MediaSource::~MediaSource() = default;

std::unique_ptr<MediaSource> MediaSource::OpenFile(const std::string& path, const std::atomic<bool>* abort) {
  QuietLibraryLogs();
  auto impl = std::make_unique<Impl>();
  impl->name = path;
  impl->format = avformat_alloc_context();
  if (!impl->format) impl->Fail("out of memory");
  impl->format->interrupt_callback = AVIOInterruptCB{CheckAbort, const_cast<std::atomic<bool>*>(abort)};
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) impl->Fail("the file does not exist or is not a regular file");
  if (std::filesystem::file_size(path, ec) == 0) impl->Fail("the file is empty");
  // The name is a file and nothing else: "file:" keeps FFmpeg from reading
  // a prefix such as "pipe:" or "http:" as a protocol; the whitelist and the
  // guard keep the demuxer from opening anything but this file, and a
  // picture's name is never read as a numbered sequence.
  const std::string url = "file:" + path;
  impl->contained = std::make_unique<ContainedInput>(impl->format, url);
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "pattern_type", "none", 0);
  AVIOContext* probe_io = nullptr;
  AVDictionary* probe_options = nullptr;
  av_dict_set(&probe_options, "protocol_whitelist", "file", 0);
  int r = avio_open2(&probe_io, url.c_str(), AVIO_FLAG_READ, &impl->format->interrupt_callback, &probe_options);
  av_dict_free(&probe_options);
  if (r < 0) {
    av_dict_free(&options);
    impl->Fail("the file cannot be read", r);
  }
  const AVInputFormat* probed = nullptr;
  try {
    probed = impl->Probe(probe_io, url);
  } catch (...) {
    avio_closep(&probe_io);
    av_dict_free(&options);
    throw;
  }
  avio_closep(&probe_io);
  AVFormatContext* f = impl->format;
  r = avformat_open_input(&f, url.c_str(), probed, &options);
  av_dict_free(&options);
  if (r < 0) {
    impl->format = nullptr;  // freed by avformat_open_input on failure
    impl->CheckContained(nullptr);
    impl->Fail("the file format is not recognised", r);
  }
  impl->Open();
  std::unique_ptr<MediaSource> source(new MediaSource(std::move(impl)));
  source->FindEnd();
  source->FindOrigin();
  return source;
}

std::unique_ptr<MediaSource> MediaSource::OpenMemory(std::vector<uint8_t> bytes, const std::string& name,
                                                     const std::atomic<bool>* abort) {
  QuietLibraryLogs();
  auto impl = std::make_unique<Impl>();
  impl->name = name;
  if (bytes.empty()) impl->Fail("the file is empty");
  impl->memory = std::make_unique<MemoryInput>();
  impl->memory->bytes = std::move(bytes);
  constexpr int kBufferSize = 32 * 1024;
  auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
  if (!buffer) impl->Fail("out of memory");
  impl->memory_io = avio_alloc_context(buffer, kBufferSize, 0, impl->memory.get(), MemoryInput::Read,
                                       nullptr, MemoryInput::Seek);
  if (!impl->memory_io) {
    av_free(buffer);
    impl->Fail("out of memory");
  }
  impl->format = avformat_alloc_context();
  if (!impl->format) impl->Fail("out of memory");
  impl->format->pb = impl->memory_io;
  impl->format->flags |= AVFMT_FLAG_CUSTOM_IO;
  impl->format->interrupt_callback = AVIOInterruptCB{CheckAbort, const_cast<std::atomic<bool>*>(abort)};
  // Bytes in memory name no file the demuxer may open.
  impl->contained = std::make_unique<ContainedInput>(impl->format, "");
  const AVInputFormat* probed = impl->Probe(impl->memory_io, "");
  AVFormatContext* f = impl->format;
  const int r = avformat_open_input(&f, nullptr, probed, nullptr);
  if (r < 0) {
    impl->format = nullptr;
    impl->CheckContained(nullptr);
    impl->Fail("the file format is not recognised", r);
  }
  impl->Open();
  std::unique_ptr<MediaSource> source(new MediaSource(std::move(impl)));
  source->FindEnd();
  source->FindOrigin();
  return source;
}

// Position 0 is the first picture shown. Some containers (AVI with reordered
// frames) time the first picture later than the stream's start, so the
// origin comes from the first decoded frame rather than from the header.
void MediaSource::FindOrigin() {
  Impl& m = *impl_;
  if (!HasVideo() || !DecodeVideoFrame()) return;
  const int64_t ts = m.lookahead->best_effort_timestamp;
  if (ts == AV_NOPTS_VALUE) return;
  m.origin = av_rescale_q(ts, m.Stream(m.video_index)->time_base, kHundredNs);
  m.lookahead_pos = 0;
  m.last_video_pos = 0;
}

bool MediaSource::HasVideo() const { return impl_->video_index >= 0; }
const std::vector<std::string>& MediaSource::Warnings() const { return impl_->warnings; }
bool MediaSource::HasAudio() const { return impl_->audio_index >= 0; }
int MediaSource::VideoWidth() const {
  return HasVideo() ? impl_->converter->UprightWidth(impl_->video->width, impl_->video->height) : 0;
}
int MediaSource::VideoHeight() const {
  return HasVideo() ? impl_->converter->UprightHeight(impl_->video->width, impl_->video->height) : 0;
}
int MediaSource::AudioRate() const {
  if (!HasAudio()) return 0;
  return impl_->wanted_rate > 0 ? impl_->wanted_rate : impl_->audio->sample_rate;
}
int MediaSource::AudioChannels() const {
  if (!HasAudio()) return 0;
  return impl_->wanted_channels > 0 ? impl_->wanted_channels : std::clamp(impl_->audio->ch_layout.nb_channels, 1, 2);
}

void MediaSource::SetAudioOutput(int sample_rate, int channels) {
  Impl& m = *impl_;
  m.wanted_rate = std::clamp(sample_rate, 0, 384000);
  m.wanted_channels = std::clamp(channels, 0, 8);
  swr_free(&m.resampler);  // made again for the new format
}

// The end the container states, absolute, in 100 ns; -1 when it states none.
static int64_t StatedEnd(const AVFormatContext& format, const AVStream& st) {
  if (format.duration != AV_NOPTS_VALUE && format.duration > 0) {
    const int64_t start = format.start_time != AV_NOPTS_VALUE ? format.start_time : 0;
    return av_rescale_q(start + format.duration, AV_TIME_BASE_Q, kHundredNs);
  }
  if (st.duration != AV_NOPTS_VALUE && st.duration > 0) {
    const int64_t start = st.start_time != AV_NOPTS_VALUE ? st.start_time : 0;
    return av_rescale_q(start + st.duration, st.time_base, kHundredNs);
  }
  return -1;
}

int64_t MediaSource::FrameDuration() const { return HasVideo() ? impl_->StatedFrameDuration() : 0; }

int64_t MediaSource::Duration() const {
  const Impl& m = *impl_;
  const int main = m.video_index >= 0 ? m.video_index : m.audio_index;
  int64_t end = StatedEnd(*m.format, *m.Stream(main));
  if (m.found_end >= 0 && (end < 0 || m.found_end < end)) end = m.found_end;
  return end > m.origin ? end - m.origin : 0;
}

// A file cut short keeps an index that names pictures it no longer holds:
// the video ends at the first of them, and the user is told. A stream
// without a stated duration (or one guessed from its bit rate) is read to
// its end once, so that every picture can be reached.
void MediaSource::FindEnd() {
  Impl& m = *impl_;
  if (!HasVideo()) return;
  const AVStream* st = m.Stream(m.video_index);
  const int64_t stated = StatedEnd(*m.format, *st);
  const int64_t missing = FirstMissingByIndex(*m.format, m.video_index);
  if (missing != INT64_MIN) {
    m.found_end = av_rescale_q(missing, st->time_base, kHundredNs);
    if (stated > m.found_end)
      m.warnings.push_back("the video ends early, at " + TimeText(m.found_end - m.origin) + " of the " +
                           TimeText(stated - m.origin) + " the file states: the file is cut short");
    return;
  }
  if (stated >= 0 && m.format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE) return;
  const StreamEnd end = ReadToEnd(*m.format, m.video_index);
  if (end.end != INT64_MIN)
    m.found_end = av_rescale_q(end.end, st->time_base, kHundredNs);
  else if (end.packets > 0)
    m.found_end = m.origin + end.packets * m.FrameDuration();
  DemuxSeek(0, m.video_index);
}

std::vector<TFilterInfo> MediaSource::Describe() const {
  const Impl& m = *impl_;
  std::vector<TFilterInfo> filters;

  auto stream_type = [&](int index) {
    const AVStream* st = m.Stream(index);
    const AVCodecParameters* par = st->codecpar;
    TMediaTypeInfo t;
    t.SubType = CodecName(par->codec_id);
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
      t.MajorType = "Video";
      t.Format = std::to_string(par->width) + " x " + std::to_string(par->height) + FrameRateText(st);
    } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
      t.MajorType = "Audio";
      t.Format = std::to_string(par->sample_rate) + " Hz, " + std::to_string(par->ch_layout.nb_channels) +
                 " channels";
    } else {
      const char* kind = av_get_media_type_string(par->codec_type);
      t.MajorType = kind ? kind : "Stream";
      t.Format = "not decoded";
    }
    return t;
  };

  TFilterInfo source;
  const std::string base = std::filesystem::path(m.name).filename().string();
  source.Name = base + " (" + (m.format->iformat->long_name ? m.format->iformat->long_name : m.format->iformat->name) + ")";
  for (unsigned i = 0; i < m.format->nb_streams; ++i) {
    TPinInfo pin;
    pin.Name = "Stream " + std::to_string(i);
    if (static_cast<int>(i) == m.video_index || static_cast<int>(i) == m.audio_index) pin.Name += " (played)";
    pin.Direction = TPinDirection::Output;
    pin.MediaTypes.push_back(stream_type(static_cast<int>(i)));
    source.Pins.push_back(std::move(pin));
  }
  filters.push_back(std::move(source));

  if (m.video_index >= 0) {
    TFilterInfo f;
    f.Name = CodecName(m.video->codec_id) + " decoder";
    f.Pins.push_back({"Input", TPinDirection::Input, {stream_type(m.video_index)}});
    const char* pix = av_get_pix_fmt_name(m.video->pix_fmt);
    TMediaTypeInfo out{"Video", pix ? pix : "unknown",
                       std::to_string(m.video->width) + " x " + std::to_string(m.video->height)};
    f.Pins.push_back({"Output", TPinDirection::Output, {out}});
    filters.push_back(std::move(f));
  }
  if (m.audio_index >= 0) {
    TFilterInfo f;
    f.Name = CodecName(m.audio->codec_id) + " decoder";
    f.Pins.push_back({"Input", TPinDirection::Input, {stream_type(m.audio_index)}});
    TMediaTypeInfo out{"Audio", "PCM signed 16-bit",
                       std::to_string(AudioRate()) + " Hz, " + std::to_string(AudioChannels()) +
                           " channels, 16 bits"};
    f.Pins.push_back({"Output", TPinDirection::Output, {out}});
    filters.push_back(std::move(f));
  }
  for (TFilterInfo& f : filters)
    if (f.Name.size() > 128) f.Name.resize(128);
  return filters;
}

void MediaSource::SetAudioEnabled(bool enabled) {
  if (!HasAudio()) return;
  audio_enabled_ = enabled;
  if (!enabled) audio_queue_.clear();
}

bool MediaSource::ReadPacket() {
  Impl& m = *impl_;
  if (input_ended_) return false;
  const int r = av_read_frame(m.format, m.packet);
  if (r < 0) {
    if (r == AVERROR(EAGAIN) && ++m.read_errors < kMaxReadErrors) return true;
    input_ended_ = true;  // the end, or damage we cannot read past
    return false;
  }
  m.read_errors = 0;
  if (m.packet->stream_index == m.video_index && m.video_packets.size() < kMaxQueuedVideoPackets) {
    AVPacket* copy = av_packet_alloc();
    if (copy) {
      av_packet_move_ref(copy, m.packet);
      m.video_packets.push_back(copy);
    }
  } else if (m.packet->stream_index == m.audio_index && audio_enabled_) {
    DecodeAudioPacket(m.packet);
  }
  av_packet_unref(m.packet);
  return true;
}

void MediaSource::DecodeAudioPacket(const void* p) {
  Impl& m = *impl_;
  if (avcodec_send_packet(m.audio, static_cast<const AVPacket*>(p)) < 0) return;  // damaged: skip
  for (;;) {
    const int r = avcodec_receive_frame(m.audio, m.scratch);
    if (r < 0) return;
    AVFrame* f = m.scratch;
    // A damaged stream may change its layout, format or rate from one frame
    // to the next; a resampler made for other input would read past the
    // frame's planes.
    if (m.resampler && (f->format != m.resampler_in_format || f->sample_rate != m.resampler_in_rate ||
                        av_channel_layout_compare(&f->ch_layout, &m.resampler_in_layout) != 0))
      swr_free(&m.resampler);
    if (f->nb_samples <= 0 || f->sample_rate <= 0 || f->ch_layout.nb_channels <= 0) {
      av_frame_unref(f);
      continue;
    }
    if (!m.resampler) {
      AVChannelLayout out_layout;
      av_channel_layout_default(&out_layout, AudioChannels());
      if (swr_alloc_set_opts2(&m.resampler, &out_layout, AV_SAMPLE_FMT_S16, AudioRate(),
                              &f->ch_layout, static_cast<AVSampleFormat>(f->format), f->sample_rate, 0,
                              nullptr) < 0 ||
          swr_init(m.resampler) < 0) {
        swr_free(&m.resampler);
        av_frame_unref(f);
        return;
      }
      m.out_channels = AudioChannels();
      m.resampler_in_format = f->format;
      m.resampler_in_rate = f->sample_rate;
      av_channel_layout_uninit(&m.resampler_in_layout);
      if (av_channel_layout_copy(&m.resampler_in_layout, &f->ch_layout) < 0) {
        swr_free(&m.resampler);
        av_frame_unref(f);
        return;
      }
    }
    AudioChunk chunk;
    const int capacity = swr_get_out_samples(m.resampler, f->nb_samples);
    if (capacity > 0) {
      chunk.samples.resize(static_cast<size_t>(capacity) * m.out_channels);
      uint8_t* out = reinterpret_cast<uint8_t*>(chunk.samples.data());
      const int n = swr_convert(m.resampler, &out, capacity, const_cast<const uint8_t**>(f->extended_data),
                                f->nb_samples);
      if (n > 0) {
        chunk.frames = n;
        chunk.samples.resize(static_cast<size_t>(n) * m.out_channels);
        const int64_t ts = f->best_effort_timestamp;
        chunk.position = ts != AV_NOPTS_VALUE ? m.ToPosition(ts, m.audio_index) : m.next_audio_pos;
        m.next_audio_pos = chunk.position + int64_t(n) * kSecond / AudioRate();
        audio_queue_.push_back(std::move(chunk));
      }
    }
    av_frame_unref(f);
  }
}

bool MediaSource::DecodeVideoFrame() {
  Impl& m = *impl_;
  if (!HasVideo() || m.has_lookahead) return m.has_lookahead;
  int skipped = 0;
  while (!m.video_ended) {
    const int r = avcodec_receive_frame(m.video, m.lookahead);
    if (r == 0) {
      const bool key = m.lookahead->key_frame || m.lookahead->pict_type == AV_PICTURE_TYPE_I;
      if (m.need_key_frame && !key && skipped++ < kMaxLeadingFramesSkipped) {
        // Frames before the first key frame after a seek may lean on
        // pictures the decoder never saw.
        av_frame_unref(m.lookahead);
        continue;
      }
      m.need_key_frame = false;
      const int64_t ts = m.lookahead->best_effort_timestamp;
      int64_t pos = ts != AV_NOPTS_VALUE ? m.ToPosition(ts, m.video_index)
                                         : (m.last_video_pos >= 0 ? m.last_video_pos + m.FrameDuration() : 0);
      m.last_video_pos = pos;
      m.lookahead_pos = pos;
      m.has_lookahead = true;
      return true;
    }
    if (r == AVERROR_EOF) {
      m.video_ended = true;
      break;
    }
    // EAGAIN, or a damaged picture: feed the next packet. Feeding (or
    // reaching the end of the input) is what keeps this loop moving.
    if (!m.video_packets.empty()) {
      AVPacket* p = m.video_packets.front();
      m.video_packets.pop_front();
      avcodec_send_packet(m.video, p);  // damaged packets are skipped
      av_packet_free(&p);
    } else if (!ReadPacket()) {
      if (m.video_drain_sent) {
        m.video_ended = true;
        break;
      }
      avcodec_send_packet(m.video, nullptr);
      m.video_drain_sent = true;
    }
  }
  return false;
}

std::optional<int64_t> MediaSource::PeekNextVideoPosition() {
  if (!DecodeVideoFrame()) return std::nullopt;
  return impl_->lookahead_pos;
}

bool MediaSource::SkipVideoFrame() {
  Impl& m = *impl_;
  if (!DecodeVideoFrame()) return false;
  std::swap(m.current, m.lookahead);
  av_frame_unref(m.lookahead);
  m.has_lookahead = false;
  m.has_current = true;
  m.current_pos = m.lookahead_pos;
  m.current_converted.reset();
  return true;
}

TVideoFramePtr MediaSource::NextVideoFrame() { return SkipVideoFrame() ? Convert() : nullptr; }

TVideoFramePtr MediaSource::CurrentVideoFrame() { return impl_->has_current ? Convert() : nullptr; }

// Decoding forward from the current frame reuses the decoder's state; a
// demuxer seek pays for the seek, a flush and the decoding from a key frame.
// Within a few seconds forward decoding wins even when a key frame lies
// between (and it is the only way to stay exact on streams whose index is
// coarse); beyond that, seek when a key frame lies between.
bool MediaSource::KeyFrameBetween(int64_t from, int64_t to) const {
  const Impl& m = *impl_;
  if (to - from <= kForwardDecodeReach) return false;
  AVStream* st = m.Stream(m.video_index);
  const int idx = av_index_search_timestamp(st, m.ToStreamTime(to, m.video_index), AVSEEK_FLAG_BACKWARD);
  const AVIndexEntry* entry = idx >= 0 ? avformat_index_get_entry(st, idx) : nullptr;
  if (!entry) return true;
  return m.ToPosition(entry->timestamp, m.video_index) > from;
}

void MediaSource::DemuxSeek(int64_t target, int index) {
  Impl& m = *impl_;
  const int64_t ts = m.ToStreamTime(target, index);
  const int64_t start = m.ToStreamTime(0, index);
  const int64_t one_second = av_rescale_q(kSecond, kHundredNs, m.Stream(index)->time_base);

  // Drops everything read or decoded before a seek.
  auto reset = [&] {
    for (AVPacket* p : m.video_packets) av_packet_free(&p);
    m.video_packets.clear();
    audio_queue_.clear();
    input_ended_ = false;
    m.read_errors = 0;
    m.video_drain_sent = false;
    m.video_ended = false;
    m.has_lookahead = false;
    m.has_current = false;
    m.current_converted.reset();
    m.last_video_pos = -1;
    m.next_audio_pos = target;
    m.need_key_frame = index == m.video_index;
    if (m.video) avcodec_flush_buffers(m.video);
    if (m.audio) avcodec_flush_buffers(m.audio);
    if (m.resampler) swr_init(m.resampler);
  };

  int64_t back = 0;
  for (int attempt = 0; attempt < 5; ++attempt) {
    const int64_t seek_ts = std::max(ts - back, start);
    int r = avformat_seek_file(m.format, index, INT64_MIN, seek_ts, seek_ts, 0);
    if (r < 0) r = av_seek_frame(m.format, index, seek_ts, AVSEEK_FLAG_BACKWARD);
    if (r < 0) av_seek_frame(m.format, -1, 0, AVSEEK_FLAG_BYTE);
    reset();
    if (index != m.video_index) return;
    // A demuxer may land after the target (a coarse index, a damaged
    // stretch, MPEG program streams); start again further back until the
    // first frame is early enough.
    if (DecodeVideoFrame() && m.lookahead_pos <= target) return;
    if (seek_ts <= start) break;
    back = back ? back * 2 : one_second;
  }
  // Even a seek to the start landed late: read from the first byte, where
  // the formats that allow it begin.
  if (av_seek_frame(m.format, -1, 0, AVSEEK_FLAG_BYTE) >= 0) reset();
}

TVideoFramePtr MediaSource::SeekVideo(int64_t target, bool force_demux_seek) {
  Impl& m = *impl_;
  if (!HasVideo()) return nullptr;
  target = std::max<int64_t>(target, 0);
  const bool forward = !force_demux_seek && m.has_current && target >= m.current_pos && !KeyFrameBetween(m.current_pos, target);
  if (!forward) DemuxSeek(target, m.video_index);
  // Walk on while the next frame still starts at or before the target.
  while (DecodeVideoFrame() && (!m.has_current || m.lookahead_pos <= target)) SkipVideoFrame();
  return m.has_current ? Convert() : nullptr;
}

void MediaSource::SeekAudio(int64_t target) {
  if (HasAudio()) DemuxSeek(std::max<int64_t>(target, 0), impl_->audio_index);
}

void MediaSource::FillAudio(int64_t until) {
  if (!audio_enabled_) return;
  while ((audio_queue_.empty() || audio_queue_.back().position < until) && ReadPacket()) {
    if (impl_->video_packets.size() >= kMaxQueuedVideoPackets) break;
  }
}

TVideoFramePtr MediaSource::Convert() {
  Impl& m = *impl_;
  if (m.current_converted) return m.current_converted;
  const AVFrame* f = m.current;
  if (f->width <= 0 || f->height <= 0) return nullptr;
  const int width = m.converter->UprightWidth(f->width, f->height);
  const int height = m.converter->UprightHeight(f->width, f->height);
  std::shared_ptr<platform_detail::BitmapImage> image;
  try {
    image = m.frame_pool->Take(width, height);
  } catch (const std::exception&) {
    return nullptr;  // no memory for the picture: it is skipped, and the thread goes on
  }
  const int stride = static_cast<int>(image->Stride());
  if (!m.converter->Convert(*f, image->bits.data(), stride)) return nullptr;
  auto out = std::make_shared<TVideoFrame>();
  out->width = width;
  out->height = height;
  out->stride = stride;
  out->position = m.current_pos;
  out->image = std::move(image);
  m.current_converted = std::move(out);
  return m.current_converted;
}

}  // namespace media_detail
