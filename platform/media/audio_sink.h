// Where decoded sound goes. The desktop program plugs in a sink on its sound
// device; without one the graph uses TNullAudioSink, which plays silently but
// keeps time like a device would.
//
// Thread rule: a sink is created, used and destroyed on the media streaming
// thread only; no call comes from anywhere else.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class TAudioSink {
 public:
  virtual ~TAudioSink() = default;

  // The format the device wants; the graph then converts the sound to it.
  // False (the default): the source's rate and up to 2 channels.
  virtual bool PreferredFormat(int& /*sample_rate*/, int& /*channels*/) { return false; }

  // Prepares the device for interleaved signed 16-bit samples. False when
  // there is no usable device: the graph then plays without sound.
  virtual bool Open(int sample_rate, int channels) = 0;

  // Queues frames (one sample per channel each) for playing. May keep fewer
  // than offered when its buffer is full; gives the number it took and never
  // blocks for long.
  virtual size_t Write(const int16_t* samples, size_t frames) = 0;

  // Frames played since Open or the last Flush: the audio clock.
  virtual int64_t PlayedFrames() = 0;

  virtual void Pause() = 0;   // stop playing, keep what is queued
  virtual void Resume() = 0;  // go on playing what is queued
  virtual void Flush() = 0;   // drop what is queued; the played count restarts at 0

  // 0.0 silent ... 1.0 full; the graph maps its hundredths of a decibel to this.
  virtual void SetVolume(double linear) = 0;
};

using TAudioSinkFactory = std::function<std::unique_ptr<TAudioSink>()>;

// A sink without a device: takes every frame and counts them as played at the
// pace of the steady clock while it is not paused.
class TNullAudioSink final : public TAudioSink {
 public:
  bool Open(int sample_rate, int channels) override;
  size_t Write(const int16_t* samples, size_t frames) override;
  int64_t PlayedFrames() override;
  void Pause() override;
  void Resume() override;
  void Flush() override;
  void SetVolume(double linear) override;
  double Volume() const { return volume_; }

 private:
  using Clock = std::chrono::steady_clock;
  int64_t ElapsedFrames() const;

  int rate_ = 0;
  int64_t written_ = 0;
  bool paused_ = false;
  Clock::time_point resumed_at_{};
  int64_t played_before_pause_ = 0;
  double volume_ = 1.0;
};
