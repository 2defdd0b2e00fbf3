/*
 * Keeps the owner-side state of one rendered file and forwards playback requests to a streaming
 * thread that owns the media source. Render copies the source's facts (size, duration, filters,
 * warnings) before handing the source to the thread, so queries never cross threads. Release runs
 * before every render and on deactivation: it raises abort_ so a blocked demuxer read gives up,
 * destroys the thread, then clears the copied state. Run, Pause, Stop and StepFrame record the new
 * state at once; the thread acts on the posted request later, and WaitUntilIdle waits for it.
 */
#include "platform/media/media_graph.h"

#include <algorithm>
#include <cmath>

#include "platform/media/media_source.h"
#include "platform/media/streaming_thread.h"

namespace {

// The lowest volume in hundredths of a decibel; SetVolume clamps volumes to the range from this to
// 0.
constexpr int kSilentVolume = -10000;

// Gives the amplitude factor 10^(v/2000): 0 gives 1.0, -2000 (-20 dB) gives 0.1, -6000 gives
// 0.001; at or below -10000 it is exactly 0, so the quietest setting is silent.
double LinearVolume(int hundredths_of_db) {
  if (hundredths_of_db <= kSilentVolume) return 0.0;
  return std::pow(10.0, hundredths_of_db / 2000.0);
}

TFilterInfo GrabberFilter(int width, int height) {
  TFilterInfo f;
  f.Name = "Sample Grabber";
  // Without a known size (nothing rendered, or no video) the prefix is left out; 640 by 480 gives
  // "640 x 480, 24 bits".
  const std::string size = width > 0 ? std::to_string(width) + " x " + std::to_string(height) + ", " : "";
  const TMediaTypeInfo rgb{"Video", "RGB24", size + "24 bits"};
  f.Pins.push_back({"Input", TPinDirection::Input, {rgb}});
  f.Pins.push_back({"Output", TPinDirection::Output, {rgb}});
  return f;
}

TFilterInfo RendererFilter(const std::string& name, const TMediaTypeInfo& type) {
  TFilterInfo f;
  f.Name = name;
  f.Pins.push_back({"Input", TPinDirection::Input, {type}});
  return f;
}

}  // namespace

std::string TMediaTypeInfo::Description() const {
  return "Major Type: " + MajorType + " - Sub Type: " + SubType + " Format: " + Format;
}

TMediaGraph::TMediaGraph(TAudioSinkFactory audio_sinks) : audio_sinks_(std::move(audio_sinks)) {}

TMediaGraph::~TMediaGraph() { Release(); }

void TMediaGraph::Release() {
  // Raised before the thread is destroyed so that a demuxer blocked in reading is interrupted
  // through the source's interrupt callback; lowered after, or the next source would abort at
  // once.
  abort_ = true;
  thread_.reset();
  abort_ = false;
  grabber_.Connect(false);
  surface_.Clear();
  source_filters_.clear();
  warnings_.clear();
  has_video_ = has_audio_ = false;
  width_ = height_ = 0;
  duration_ = frame_duration_ = 0;
  state_ = TGraphState::Stopped;
}

void TMediaGraph::Activate() {
  Release();
  active_ = true;
}

void TMediaGraph::Deactivate() {
  Release();
  active_ = false;
}

void TMediaGraph::RenderFile(const std::string& path) {
  if (!active_) throw EMediaError("Cannot play \"" + path + "\": the media graph is not active");
  // Released before opening, so a failed open leaves only the grabber and the surface.
  Release();
  Render(media_detail::MediaSource::OpenFile(path, &abort_));
}

void TMediaGraph::RenderBuffer(std::vector<uint8_t> bytes, const std::string& name) {
  if (!active_) throw EMediaError("Cannot play \"" + name + "\": the media graph is not active");
  Release();
  Render(media_detail::MediaSource::OpenMemory(std::move(bytes), name, &abort_));
}

void TMediaGraph::Render(std::unique_ptr<media_detail::MediaSource> source) {
  // Copied here because the source is moved into the thread below and is no longer reachable from
  // this thread.
  has_video_ = source->HasVideo();
  has_audio_ = source->HasAudio();
  width_ = source->VideoWidth();
  height_ = source->VideoHeight();
  duration_ = source->Duration();
  frame_duration_ = source->FrameDuration();
  source_filters_ = source->Describe();
  warnings_ = source->Warnings();
  grabber_.Connect(has_video_);
  thread_ = std::make_unique<media_detail::StreamingThread>(std::move(source), grabber_, surface_, audio_sinks_,
                                                            LinearVolume(volume_));
  state_ = TGraphState::Stopped;
}

void TMediaGraph::Run() {
  if (!active_) throw EMediaError("Cannot run: the media graph is not active");
  if (!thread_) return;
  // The state changes now, though the thread answers the request only later.
  thread_->Post(media_detail::Request::Run);
  state_ = TGraphState::Running;
}

bool TMediaGraph::Pause() {
  if (!thread_) return false;
  thread_->Post(media_detail::Request::Pause);
  state_ = TGraphState::Paused;
  return true;
}

void TMediaGraph::Stop() {
  if (!thread_) return;
  thread_->Post(media_detail::Request::Stop);
  state_ = TGraphState::Stopped;
}

bool TMediaGraph::Completed() const { return thread_ && thread_->Completed(); }

int64_t TMediaGraph::CurrentPosition() const { return thread_ ? thread_->Position() : 0; }

void TMediaGraph::SetPosition(int64_t position) {
  if (thread_) thread_->Post(media_detail::Request::Seek, position < 0 ? 0 : position);
}

int64_t TMediaGraph::Duration() const { return thread_ ? duration_ : 0; }

// 100 ns units divided by 10 000 give milliseconds: 90 s is 900 000 000 units, so 90 000.
int32_t TMediaGraph::DurationMs() const { return static_cast<int32_t>(Duration() / 10000); }

bool TMediaGraph::StepFrame() {
  if (!thread_ || !has_video_) return false;
  thread_->Post(media_detail::Request::Step);
  state_ = TGraphState::Paused;
  return true;
}

void TMediaGraph::SetVolume(int volume) {
  volume_ = std::clamp(volume, kSilentVolume, 0);
  // The volume is stored even without sound; it is posted in linear form only when there is sound
  // to apply it to.
  if (thread_ && has_audio_) thread_->Post(media_detail::Request::Volume, 0, LinearVolume(volume_));
}

bool TMediaGraph::HasVideo() const { return has_video_; }
bool TMediaGraph::HasAudio() const { return has_audio_; }
int TMediaGraph::VideoWidth() const { return width_; }
int64_t TMediaGraph::VideoFrameDuration() const { return frame_duration_; }
int TMediaGraph::VideoHeight() const { return height_; }

std::vector<TFilterInfo> TMediaGraph::Filters() const {
  if (!active_) return {};
  // The surface's renderer and the grabber belong to every active graph;
  // the source and decoders come with a rendered file.
  std::vector<TFilterInfo> filters;
  filters.push_back(RendererFilter("Video Renderer", {"Video", "RGB24", "24 bits"}));
  filters.push_back(GrabberFilter(width_, height_));
  // The source and decoder filters follow the renderer and grabber, and the audio renderer comes
  // last.
  filters.insert(filters.end(), source_filters_.begin(), source_filters_.end());
  if (has_audio_) filters.push_back(RendererFilter("Audio Renderer", {"Audio", "PCM signed 16-bit", "16 bits"}));
  return filters;
}

bool TMediaGraph::WaitUntilIdle(std::chrono::milliseconds timeout) const {
  return !thread_ || thread_->WaitUntilIdle(timeout);
}
