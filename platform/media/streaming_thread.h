// The streaming thread of one rendered file: takes requests from the graph,
// decodes, keeps pictures and sound in step on the clock, and hands every
// picture to the sample grabber and the video surface.
//
// Thread rule: Post, Position, Completed and WaitUntilIdle may be called from
// any thread; everything else here runs on the streaming thread, which alone
// touches the MediaSource and the audio sink.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/media/audio_sink.h"
#include "platform/media/media_source.h"

class TSampleGrabber;
class TVideoSurface;

namespace media_detail {

enum class Request { Run, Pause, Stop, Seek, Step, Volume };

class StreamingThread {
 public:
  StreamingThread(std::unique_ptr<MediaSource> source, TSampleGrabber& grabber, TVideoSurface& surface,
                  TAudioSinkFactory sink_factory, double volume);
  ~StreamingThread();  // asks the thread to finish and joins it
  StreamingThread(const StreamingThread&) = delete;
  StreamingThread& operator=(const StreamingThread&) = delete;

  // Queues a request. A seek also sets the reported position at once, so the
  // caller reads back the position it asked for.
  void Post(Request request, int64_t position = 0, double volume = 1.0);
  int64_t Position() const;  // 100 ns units
  bool Completed() const;    // playing reached the end of the media
  // Waits until every request posted so far has been handled.
  bool WaitUntilIdle(std::chrono::milliseconds timeout);

 private:
  using Clock = std::chrono::steady_clock;
  enum class Mode { Stopped, Paused, Running };
  struct Command {
    Request request;
    int64_t position;
    double volume;
  };

  void Main();
  void Handle(const Command& c);
  void PlayStep();
  void Deliver(const TVideoFramePtr& frame);
  void StartPlaying(bool from_stopped);
  void StopPlaying(Mode next);
  void SeekPlaying(int64_t target);
  void FeedAudio(int64_t clock);
  void FollowAudioClock(int64_t clock);
  int64_t ClockPositionLocked() const;
  int64_t ClockPosition() const;
  void SetStill(int64_t position);
  void Anchor(int64_t position);

  std::unique_ptr<MediaSource> source_;
  TSampleGrabber& grabber_;
  TVideoSurface& surface_;
  TAudioSinkFactory sink_factory_;
  const int64_t duration_;

  // Owned by the streaming thread.
  std::unique_ptr<TAudioSink> sink_;
  Mode mode_ = Mode::Stopped;
  bool cued_ = false;           // the frame at the position is decoded
  bool video_ended_ = false;
  bool audio_started_ = false;  // the sink has had sound since its last flush
  int64_t audio_base_ = 0;      // position of the first sample since the flush
  Clock::time_point next_wake_{};

  // Shared with the callers; guarded by mutex_.
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Command> commands_;
  uint64_t posted_ = 0;
  uint64_t handled_ = 0;
  bool quit_ = false;
  bool playing_ = false;        // position follows the clock
  Clock::time_point anchor_wall_{};
  int64_t anchor_position_ = 0;
  int64_t still_position_ = 0;  // position when not playing
  bool completed_ = false;

  std::thread thread_;
};

}  // namespace media_detail
