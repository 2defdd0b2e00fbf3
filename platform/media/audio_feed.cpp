/*
 * A ring of interleaved 16-bit samples sits between FeedSink, the writer, and Pull, the device
 * side; every member touching it takes mutex_. head_ marks the next sample to pull and queued_
 * counts the samples after it, and the write position is derived from both. Pull applies the
 * volume and pads with silence. pulled_, counting real frames only, is what the sink reports as
 * its clock.
 */
#include "platform/media/audio_feed.h"

#include <algorithm>
#include <cmath>

// The sink side of a feed: what the streaming thread talks to.
class FeedSink final : public TAudioSink {
 public:
  // The sink shares ownership, so the feed lives as long as any sink.
  explicit FeedSink(std::shared_ptr<TAudioFeed> feed) : feed_(std::move(feed)) {}
  // Destroying a sink drops the queued sound and resets the clock.
  ~FeedSink() override { feed_->Clear(); }

  // Answering true makes the graph convert to the feed's own format.
  bool PreferredFormat(int& sample_rate, int& channels) override {
    sample_rate = feed_->SampleRate();
    channels = feed_->Channels();
    return true;
  }
  // Only the feed's own format is accepted; any other answers false.
  bool Open(int sample_rate, int channels) override {
    feed_->Clear();
    return sample_rate == feed_->SampleRate() && channels == feed_->Channels();
  }
  size_t Write(const int16_t* samples, size_t frames) override { return feed_->Push(samples, frames); }
  int64_t PlayedFrames() override { return feed_->Pulled(); }
  void Pause() override { feed_->SetPaused(true); }
  void Resume() override { feed_->SetPaused(false); }
  void Flush() override { feed_->Clear(); }
  void SetVolume(double linear) override { feed_->SetVolume(linear); }

 private:
  std::shared_ptr<TAudioFeed> feed_;
};

// Rate is at least 1, channels 1 to 8, and the buffer holds at least one frame. Stereo at 48000 Hz
// with 400 ms gives 19200 frames, so 38400 samples.
TAudioFeed::TAudioFeed(int sample_rate, int channels, int buffer_ms)
    : rate_(std::max(sample_rate, 1)), channels_(std::clamp(channels, 1, 8)) {
  const size_t frames = std::max<size_t>(1, size_t(rate_) * std::max(buffer_ms, 1) / 1000);
  ring_.resize(frames * size_t(channels_));
}

// shared_from_this needs the feed to be owned by a std::shared_ptr already.
TAudioSinkFactory TAudioFeed::SinkFactory() {
  std::shared_ptr<TAudioFeed> self = shared_from_this();
  return [self] { return std::make_unique<FeedSink>(self); };
}

size_t TAudioFeed::Push(const int16_t* samples, size_t frames) {
  std::lock_guard lock(mutex_);
  // Free space is measured in whole frames: ring 38400, queued 38000, stereo leaves 200 frames;
  // frames beyond that are not taken.
  const size_t room = (ring_.size() - queued_) / size_t(channels_);
  const size_t take = std::min(frames, room);
  size_t tail = (head_ + queued_) % ring_.size();
  for (size_t i = 0; i < take * size_t(channels_); ++i) {
    ring_[tail] = samples[i];
    tail = tail + 1 == ring_.size() ? 0 : tail + 1;
  }
  queued_ += take * size_t(channels_);
  return take;
}

size_t TAudioFeed::Pull(int16_t* out, size_t frames) {
  std::lock_guard lock(mutex_);
  // paused_ starts true, so Pull gives only silence until a sink's Resume.
  const size_t real = paused_ ? 0 : std::min(frames, queued_ / size_t(channels_));
  for (size_t i = 0; i < real * size_t(channels_); ++i) {
    // Volume is applied here, at most 1.0, so the scaled sample stays within int16.
    out[i] = static_cast<int16_t>(std::lround(ring_[head_] * volume_));
    head_ = head_ + 1 == ring_.size() ? 0 : head_ + 1;
  }
  queued_ -= real * size_t(channels_);
  // out must hold frames * channels samples.
  std::fill(out + real * size_t(channels_), out + frames * size_t(channels_), int16_t{0});
  pulled_ += int64_t(real);
  return real;
}

int64_t TAudioFeed::Pulled() {
  std::lock_guard lock(mutex_);
  return pulled_;
}

void TAudioFeed::SetPaused(bool paused) {
  std::lock_guard lock(mutex_);
  paused_ = paused;
}

void TAudioFeed::Clear() {
  std::lock_guard lock(mutex_);
  // Paused state and volume survive a Clear.
  head_ = queued_ = 0;
  pulled_ = 0;
}

void TAudioFeed::SetVolume(double linear) {
  std::lock_guard lock(mutex_);
  volume_ = std::clamp(linear, 0.0, 1.0);
}
