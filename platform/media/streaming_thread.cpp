/*
 * Plays one file on its own thread. Callers post requests into commands_ under mutex_, and Main
 * takes them one at a time and passes each to Handle; while running, it calls PlayStep to show due
 * pictures and feed sound. The position is a wall-clock anchor that Anchor sets and
 * FollowAudioClock pulls toward the sound; when not playing it is still_position_. posted_ and
 * handled_ let WaitUntilIdle tell when every request is done.
 */
#include "platform/media/streaming_thread.h"

#include <algorithm>
#include <cstdlib>

#include "platform/media/sample_grabber.h"
#include "platform/media/video_surface.h"

namespace media_detail {
namespace {

constexpr int64_t kMillisecond = 10000;
// Sound is queued this far ahead of the clock, so a sink never runs dry.
constexpr int64_t kAudioLead = 250 * kMillisecond;
// Sound that would play more than this late is dropped.
constexpr int64_t kAudioLate = 100 * kMillisecond;
// The clock follows the sound when they drift further apart than this.
constexpr int64_t kAudioDrift = 40 * kMillisecond;
constexpr int64_t kAudioMaxCorrection = 2000 * kMillisecond;
constexpr auto kAudioPoll = std::chrono::milliseconds(20);
// Frames dropped one after another at most, while playing behind the clock.
constexpr int kMaxDroppedInARow = 25;

}  // namespace

StreamingThread::StreamingThread(std::unique_ptr<MediaSource> source, TSampleGrabber& grabber,
                                 TVideoSurface& surface, TAudioSinkFactory sink_factory, double volume)
    : source_(std::move(source)),
      grabber_(grabber),
      surface_(surface),
      sink_factory_(std::move(sink_factory)),
      duration_(source_->Duration()) {
  // No lock is needed because the thread is not started yet; Main opens the sink before taking
  // commands, so this volume reaches it.
  commands_.push_back({Request::Volume, 0, volume});
  ++posted_;
  thread_ = std::thread([this] { Main(); });
}

StreamingThread::~StreamingThread() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void StreamingThread::Post(Request request, int64_t position, double volume) {
  {
    std::lock_guard lock(mutex_);
    commands_.push_back({request, position, volume});
    ++posted_;
    // While playing, the clock is re-anchored at the target too, because Position then reads the
    // clock rather than still_position_.
    if (request == Request::Seek) {
      still_position_ = position;
      if (playing_) {
        anchor_position_ = position;
        anchor_wall_ = Clock::now();
      }
    }
  }
  wake_.notify_all();
}

int64_t StreamingThread::ClockPositionLocked() const {
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - anchor_wall_);
  // Microseconds times 10 give 100 ns units: an anchor at 5 s with 250 ms elapsed reads 50,000,000
  // + 2,500,000.
  return anchor_position_ + elapsed.count() * 10;
}

int64_t StreamingThread::ClockPosition() const {
  std::lock_guard lock(mutex_);
  return ClockPositionLocked();
}

int64_t StreamingThread::Position() const {
  std::lock_guard lock(mutex_);
  if (!playing_) return still_position_;
  const int64_t clock = ClockPositionLocked();
  return duration_ > 0 ? std::min(clock, duration_) : clock;
}

bool StreamingThread::Completed() const {
  std::lock_guard lock(mutex_);
  return completed_;
}

bool StreamingThread::WaitUntilIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, timeout, [this] { return handled_ == posted_; });
}

void StreamingThread::SetStill(int64_t position) {
  std::lock_guard lock(mutex_);
  playing_ = false;
  still_position_ = position;
}

void StreamingThread::Anchor(int64_t position) {
  std::lock_guard lock(mutex_);
  playing_ = true;
  completed_ = false;
  anchor_position_ = position;
  anchor_wall_ = Clock::now();
}

void StreamingThread::Main() {
  if (source_->HasAudio()) {
    // A null sink stands in when there is no factory; a factory that gives none, or a sink that
    // fails to open, leaves the file without sound. The source first takes the sink's preferred
    // format.
    sink_ = sink_factory_ ? sink_factory_() : std::make_unique<TNullAudioSink>();
    int rate = 0, channels = 0;
    if (sink_ && sink_->PreferredFormat(rate, channels)) source_->SetAudioOutput(rate, channels);
    if (sink_ && !sink_->Open(source_->AudioRate(), source_->AudioChannels())) sink_.reset();
    if (sink_) sink_->Pause();
  }
  for (;;) {
    Command command{};
    bool have_command = false;
    {
      std::unique_lock lock(mutex_);
      auto ready = [this] { return quit_ || !commands_.empty(); };
      // While running and not finished, the wait ends at next_wake_ so PlayStep runs on time;
      // otherwise it waits for a request.
      if (mode_ == Mode::Running && !completed_)
        wake_.wait_until(lock, next_wake_, ready);
      else
        wake_.wait(lock, ready);
      if (quit_) break;
      if (!commands_.empty()) {
        command = commands_.front();
        commands_.pop_front();
        have_command = true;
        // A seek that a later seek replaces is not worth decoding.
        if (command.request == Request::Seek && !commands_.empty() &&
            commands_.front().request == Request::Seek) {
          // A skipped seek still counts as handled, so WaitUntilIdle is not left waiting.
          ++handled_;
          idle_.notify_all();
          continue;
        }
      }
    }
    if (have_command) {
      Handle(command);
      std::lock_guard lock(mutex_);
      ++handled_;
      idle_.notify_all();
    }
    // While running, PlayStep runs after every wake, including right after a request.
    if (mode_ == Mode::Running) PlayStep();
  }
  sink_.reset();
}

void StreamingThread::Deliver(const TVideoFramePtr& frame) {
  if (!frame) return;
  grabber_.Deliver(frame);
  surface_.Show(frame);
}

void StreamingThread::Handle(const Command& c) {
  switch (c.request) {
    case Request::Run:
      // Run from Stopped shows the start frame again; from Paused, a cued frame is not shown
      // twice.
      if (mode_ != Mode::Running) StartPlaying(mode_ == Mode::Stopped);
      break;
    case Request::Pause:
      if (mode_ == Mode::Running) {
        StopPlaying(Mode::Paused);
      } else if (mode_ == Mode::Stopped) {
        // Pausing a stopped graph cues it: the frame at the position shows.
        mode_ = Mode::Paused;
        Deliver(source_->SeekVideo(Position()));
        video_ended_ = false;
        cued_ = true;
      }
      break;
    case Request::Stop:
      StopPlaying(Mode::Stopped);
      cued_ = false;
      break;
    case Request::Seek:
      // The position is stored first; a stopped graph only clears cued_, so the next Step decodes
      // at the new position rather than after the old frame.
      SetStill(c.position);
      if (mode_ == Mode::Running) {
        SeekPlaying(c.position);
      } else if (mode_ == Mode::Paused) {
        Deliver(source_->SeekVideo(c.position));
        video_ended_ = false;
        cued_ = true;
      } else {
        cued_ = false;
      }
      break;
    case Request::Step: {
      if (!source_->HasVideo()) break;
      if (mode_ == Mode::Running) StopPlaying(Mode::Paused);
      mode_ = Mode::Paused;
      // With a frame cued, Step moves on to the next one; otherwise it decodes the frame at the
      // position. The position then becomes that frame's own.
      TVideoFramePtr frame = cued_ ? source_->NextVideoFrame() : source_->SeekVideo(Position());
      cued_ = true;
      if (frame) {
        Deliver(frame);
        SetStill(frame->position);
      }
      break;
    }
    case Request::Volume:
      if (sink_) sink_->SetVolume(c.volume);
      break;
  }
}

void StreamingThread::StartPlaying(bool from_stopped) {
  const int64_t start = Position();
  if (sink_) {
    // Restart the demuxer at the position so the sound starts there too.
    source_->SetAudioEnabled(true);
    if (source_->HasVideo()) {
      TVideoFramePtr frame = source_->SeekVideo(start, /*force_demux_seek=*/true);
      if (from_stopped || !cued_) Deliver(frame);
    } else {
      source_->SeekAudio(start);
    }
    // Sound the sink still holds is discarded, and audio_started_ is cleared so the next FeedAudio
    // takes audio_base_ from its first chunk.
    sink_->Flush();
    sink_->Resume();
    audio_started_ = false;
    video_ended_ = false;
  } else if (from_stopped || !cued_) {
    Deliver(source_->SeekVideo(start));
    video_ended_ = false;
  }
  cued_ = true;
  mode_ = Mode::Running;
  Anchor(start);
  next_wake_ = Clock::now();
}

void StreamingThread::StopPlaying(Mode next) {
  // The position is read before SetStill stops the clock, so the still position is where playing
  // stopped.
  if (mode_ == Mode::Running) SetStill(Position());
  if (sink_) {
    sink_->Pause();
    sink_->Flush();
    source_->SetAudioEnabled(false);
    audio_started_ = false;
  }
  mode_ = next;
}

void StreamingThread::SeekPlaying(int64_t target) {
  if (source_->HasVideo()) {
    Deliver(source_->SeekVideo(target));
    video_ended_ = false;
  } else {
    source_->SeekAudio(target);
  }
  // Sound queued for the old position is flushed; the next chunk fed sets audio_base_ anew.
  if (sink_) {
    sink_->Flush();
    audio_started_ = false;
  }
  Anchor(target);
  next_wake_ = Clock::now();
}

void StreamingThread::FollowAudioClock(int64_t clock) {
  if (!sink_ || !audio_started_) return;
  const int64_t played = sink_->PlayedFrames();
  if (played <= 0) return;
  // The sound's own clock is audio_base_ plus played frames over the rate. A base of 10,000,000
  // plus 48,000 frames at 48,000 Hz gives 20,000,000 (2 s). A clock reading 20,600,000 drifts 60
  // ms, which is over kAudioDrift, so it is re-anchored at 2 s.
  const int64_t audio_clock = audio_base_ + played * 10000000 / source_->AudioRate();
  const int64_t drift = std::llabs(audio_clock - clock);
  if (drift > kAudioDrift && drift < kAudioMaxCorrection) Anchor(audio_clock);
}

void StreamingThread::FeedAudio(int64_t clock) {
  if (!sink_) return;
  source_->FillAudio(clock + kAudioLead);
  auto& queue = source_->AudioQueue();
  const int rate = source_->AudioRate();
  const int channels = source_->AudioChannels();
  while (!queue.empty()) {
    AudioChunk& chunk = queue.front();
    const int64_t end = chunk.position + int64_t(chunk.frames) * 10000000 / rate;
    // Chunks that end more than kAudioLate before the clock are dropped unplayed; chunks starting
    // beyond the lead wait for a later step.
    if (end < clock - kAudioLate) {
      queue.pop_front();
      continue;
    }
    if (chunk.position > clock + kAudioLead) break;
    if (!audio_started_) {
      audio_base_ = chunk.position;
      audio_started_ = true;
    }
    const size_t taken = sink_->Write(chunk.samples.data(), static_cast<size_t>(chunk.frames));
    // A partial write removes the taken frames (times channels, interleaved) and moves the chunk's
    // start on: if the sink takes 480 of 1024 frames at 48,000 Hz, 544 are left, starting 100,000
    // (10 ms) later.
    if (taken < static_cast<size_t>(chunk.frames)) {
      chunk.samples.erase(chunk.samples.begin(), chunk.samples.begin() + static_cast<ptrdiff_t>(taken * channels));
      chunk.frames -= static_cast<int>(taken);
      chunk.position += int64_t(taken) * 10000000 / rate;
      break;
    }
    queue.pop_front();
  }
}

void StreamingThread::PlayStep() {
  FollowAudioClock(ClockPosition());
  int64_t clock = ClockPosition();
  auto wake = Clock::now() + kAudioPoll;

  if (source_->HasVideo() && !video_ended_) {
    std::optional<int64_t> next = source_->PeekNextVideoPosition();
    if (next && *next <= clock) {
      // When the frame after the due one is due as well, decoding has fallen
      // behind the clock (or the clock jumped): frames are dropped unseen
      // until the latest due one, so the picture catches up with the sound
      // instead of trailing it. At most kMaxDroppedInARow go unseen in a
      // row, so the picture still moves.
      for (int dropped = 0;; ++dropped) {
        // Skipping stops when the frame after is not due: at clock 1.00 s with frames at 0.96,
        // 0.98, 1.00 and 1.02 s, the 0.96 and 0.98 frames go unseen and 1.00 is shown.
        const std::optional<int64_t> after = source_->SkipVideoFrame() ? source_->PeekNextVideoPosition() : std::nullopt;
        if (!after || *after > ClockPosition() || dropped >= kMaxDroppedInARow) break;
      }
      Deliver(source_->CurrentVideoFrame());
      next = source_->PeekNextVideoPosition();
    }
    if (!next) {
      video_ended_ = true;
    } else {
      clock = ClockPosition();
      // Waits until the next frame is due, converted from 100 ns to microseconds and never
      // negative; with a sink, the 20 ms poll caps the wait, and without one only the frame's time
      // counts.
      const auto until = std::chrono::microseconds(std::max<int64_t>(0, (*next - clock) / 10));
      wake = std::min(wake, Clock::now() + until);
      if (!sink_) wake = Clock::now() + until;
    }
  }
  FeedAudio(clock);

  const bool video_left = source_->HasVideo() && !video_ended_;
  // Sound is left while chunks wait or the source's input has not ended.
  const bool audio_left = sink_ && (!source_->AudioQueue().empty() || !source_->InputEnded());
  if (!video_left && !audio_left) {
    std::lock_guard lock(mutex_);
    completed_ = true;
    playing_ = false;
    // Once finished, the position rests at the duration, or at the clock when the duration is
    // unknown, and Main then waits for a request.
    still_position_ = duration_ > 0 ? duration_ : ClockPositionLocked();
  }
  next_wake_ = wake;
}

}  // namespace media_detail
