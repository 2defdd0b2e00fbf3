/*
 * Takes every frame offered and derives the played count from the steady clock, capped at the
 * frames written; pausing freezes it.
 */
#include "platform/media/audio_sink.h"

#include <algorithm>

bool TNullAudioSink::Open(int sample_rate, int channels) {
  if (sample_rate <= 0 || channels <= 0) return false;
  rate_ = sample_rate;
  Flush();
  return true;
}

size_t TNullAudioSink::Write(const int16_t*, size_t frames) {
  written_ += static_cast<int64_t>(frames);
  return frames;
}

int64_t TNullAudioSink::ElapsedFrames() const {
  if (paused_) return played_before_pause_;
  const auto since = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - resumed_at_);
  // At 48000 Hz, 0.5 s since resuming adds 24000 frames.
  return played_before_pause_ + since.count() * rate_ / 1000000;
}

int64_t TNullAudioSink::PlayedFrames() { return std::min(written_, ElapsedFrames()); }

// The frozen count is already capped by written_.
void TNullAudioSink::Pause() {
  if (paused_) return;
  played_before_pause_ = PlayedFrames();
  paused_ = true;
}

void TNullAudioSink::Resume() {
  if (!paused_) return;
  paused_ = false;
  resumed_at_ = Clock::now();
}

// Restarts the clock at 0 from now; while paused it stays 0.
void TNullAudioSink::Flush() {
  written_ = 0;
  played_before_pause_ = 0;
  resumed_at_ = Clock::now();
}

void TNullAudioSink::SetVolume(double linear) { volume_ = std::clamp(linear, 0.0, 1.0); }
