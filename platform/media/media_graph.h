// The media graph: plays one video or sound file at a time on FFmpeg. It
// renders a file into a chain of demuxer, decoders, sample grabber, video
// surface and audio sink, and offers run, pause, stop, seeking, frame
// stepping, volume, the native picture size and a description of the chain.
//
// Threads
// - Owner thread (the program's user-interface thread): creates the graph and
//   makes every call on TMediaGraph. The graph is not meant to be driven
//   from two threads at once.
// - Streaming thread: one per rendered file, started by RenderFile and
//   ended by Deactivate, a new render or the destructor. It alone owns the
//   demuxer, the decoders and the audio sink (the sink factory runs there
//   too). Requests (run, pause, stop, seek, step, volume) are queued to it
//   and return at once; it answers them in order.
// - The sample grabber's buffer callback and the video surface's frame
//   listener run on the streaming thread, one frame at a time. They may read
//   the grabber and the surface, set flags and post work to the owner
//   thread; they must not call the graph (its operations belong to the owner
//   thread, and Deactivate, RenderFile and destruction wait for the
//   streaming thread to end).
// - TSampleGrabber's and TVideoSurface's public operations are safe from
//   any thread; CurrentPosition and the other queries read state the
//   streaming thread publishes under a lock.
//
// Positions are 64-bit counts of 100 ns from the start of the media (the
// first video frame, or the first sound for sound-only files).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/audio_sink.h"
#include "platform/media/media_error.h"
#include "platform/media/media_info.h"
#include "platform/media/sample_grabber.h"
#include "platform/media/video_surface.h"

namespace media_detail {
class MediaSource;
class StreamingThread;
}  // namespace media_detail

enum class TGraphState { Stopped, Paused, Running };

class TMediaGraph {
 public:
  // `audio_sinks` makes the sink for each rendered file that has sound;
  // without one, sound plays silently into a TNullAudioSink.
  explicit TMediaGraph(TAudioSinkFactory audio_sinks = {});
  ~TMediaGraph();
  TMediaGraph(const TMediaGraph&) = delete;
  TMediaGraph& operator=(const TMediaGraph&) = delete;

  // Inactive at first. Activate makes a new, empty graph holding the video
  // surface and the sample grabber (releasing any previous one); Deactivate
  // releases everything, and nothing plays.
  bool Active() const { return active_; }
  void Activate();
  void Deactivate();

  // Builds the playback chain for a file (every container and codec FFmpeg
  // reads). The graph is then stopped at position 0. Raises EMediaError
  // naming the cause when the file cannot be played, or when the graph is
  // not active; the graph then holds only the grabber and the surface.
  void RenderFile(const std::string& path);
  // The same for bytes held in memory; `name` labels errors and the source.
  void RenderBuffer(std::vector<uint8_t> bytes, const std::string& name);
  bool Rendered() const { return thread_ != nullptr; }

  // Playback starts (or goes on) at the current position. Raises EMediaError
  // when the graph is not active; does nothing when nothing is rendered.
  void Run();
  // Playback pauses and the current frame stays shown; a stopped graph shows
  // the frame at its position. False when nothing is rendered.
  bool Pause();
  // Playback stops; the position stays where it was.
  void Stop();
  TGraphState State() const { return state_; }
  // Playing reached the end of the media (the graph stays running).
  bool Completed() const;

  // 0 when nothing is rendered.
  int64_t CurrentPosition() const;
  // Sets the current position. A paused graph then pushes the frame whose
  // display span holds the position through the grabber, once; a running
  // graph goes on playing from there; a stopped one shows it on the next
  // Run or Pause. Negative positions mean 0.
  void SetPosition(int64_t position);
  // Milliseconds (the media duration div 10 000); 0 when nothing is rendered.
  int32_t DurationMs() const;
  int64_t Duration() const;

  // Pushes the next video frame through the grabber and leaves the graph
  // paused; returns at once. False when there is no video to step.
  bool StepFrame();

  // Hundredths of a decibel, -10000 (silent) to 0 (full). Kept even
  // without sound, where changing it does nothing.
  int Volume() const { return volume_; }
  void SetVolume(int volume);

  bool HasVideo() const;
  bool HasAudio() const;
  // The native picture size in pixels; 0 without video.
  int VideoWidth() const;
  int VideoHeight() const;
  // The time between two pictures at the rate the video states (100 ns
  // units), known from the file alone; 0 when it states none or nothing is
  // rendered.
  int64_t VideoFrameDuration() const;

  // The filters of the graph in the order they were added, each with its
  // pins and the media types the pins offer.
  std::vector<TFilterInfo> Filters() const;
  // What the user should know of the rendered file that is not an error
  // (the video stream shown among several, a file cut short), one sentence
  // each, without the file's name; empty when nothing is rendered.
  const std::vector<std::string>& Warnings() const { return warnings_; }

  // Waits until the streaming thread has answered every request made so far
  // (a seek's frame has then passed the grabber). False on timeout.
  bool WaitUntilIdle(std::chrono::milliseconds timeout) const;

  TSampleGrabber& SampleGrabber() { return grabber_; }
  TVideoSurface& VideoSurface() { return surface_; }

 private:
  void Render(std::unique_ptr<media_detail::MediaSource> source);
  void Release();

  TAudioSinkFactory audio_sinks_;
  TSampleGrabber grabber_;
  TVideoSurface surface_;
  bool active_ = false;
  TGraphState state_ = TGraphState::Stopped;
  int volume_ = 0;
  std::atomic<bool> abort_{false};

  // Set by a successful render; the thread owns the source.
  bool has_video_ = false;
  bool has_audio_ = false;
  int width_ = 0;
  int height_ = 0;
  int64_t duration_ = 0;
  int64_t frame_duration_ = 0;
  std::vector<TFilterInfo> source_filters_;
  std::vector<std::string> warnings_;
  std::unique_ptr<media_detail::StreamingThread> thread_;
};
