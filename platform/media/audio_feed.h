// TAudioFeed: sound for a device that pulls. The graph's streaming thread
// writes into the feed through the sinks it makes; the device side (a
// QIODevice read by Qt's audio output, for instance) pulls from any thread.
// The feed fixes the format the device is opened with, so the device is set
// up once, whatever the files played; the volume is applied while pulling.
//
//   auto feed = std::make_shared<TAudioFeed>();          // 48 kHz stereo
//   TMediaGraph graph(feed->SinkFactory());
//   ... device asks for bytes: feed->Pull(samples, frames)
//
// Thread rule: every public operation is safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/media/audio_sink.h"

class TAudioFeed : public std::enable_shared_from_this<TAudioFeed> {
 public:
  // Interleaved signed 16-bit sound at `sample_rate` with `channels`; the
  // feed holds at most `buffer_ms` of it ahead of the device.
  explicit TAudioFeed(int sample_rate = 48000, int channels = 2, int buffer_ms = 400);

  int SampleRate() const { return rate_; }
  int Channels() const { return channels_; }

  // Copies up to `frames` frames of queued sound, at the volume, into `out`
  // and fills the rest with silence (also while the graph is paused or has
  // nothing to play). Gives the number of frames of real sound.
  size_t Pull(int16_t* out, size_t frames);

  // Sinks writing into this feed; the feed must outlive none of them (they
  // share it). Hand the factory to TMediaGraph's constructor.
  TAudioSinkFactory SinkFactory();

 private:
  friend class FeedSink;
  size_t Push(const int16_t* samples, size_t frames);
  int64_t Pulled();
  void SetPaused(bool paused);
  void Clear();
  void SetVolume(double linear);

  const int rate_;
  const int channels_;
  std::mutex mutex_;
  std::vector<int16_t> ring_;  // capacity frames * channels
  size_t head_ = 0;            // next sample to pull
  size_t queued_ = 0;          // samples queued
  int64_t pulled_ = 0;         // frames of real sound pulled since the last Clear
  bool paused_ = true;
  double volume_ = 1.0;
};
