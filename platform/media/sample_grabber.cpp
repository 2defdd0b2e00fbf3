#include "platform/media/sample_grabber.h"

void TSampleGrabber::SetBufferCallback(TBufferCallback callback) {
  std::lock_guard lock(callback_mutex_);
  callback_ = std::move(callback);
}

bool TSampleGrabber::Connected() const {
  std::lock_guard lock(sample_mutex_);
  return connected_;
}

TVideoFramePtr TSampleGrabber::LastSample() const {
  std::lock_guard lock(sample_mutex_);
  return connected_ ? last_ : nullptr;
}

uint64_t TSampleGrabber::SampleCount() const {
  std::lock_guard lock(sample_mutex_);
  return count_;
}

void TSampleGrabber::Connect(bool connected) {
  std::lock_guard lock(sample_mutex_);
  connected_ = connected;
  last_.reset();
  count_ = 0;
}

void TSampleGrabber::Deliver(const TVideoFramePtr& frame) {
  if (!frame) return;
  {
    std::lock_guard lock(sample_mutex_);
    last_ = frame;
    ++count_;
  }
  std::lock_guard lock(callback_mutex_);
  if (callback_) callback_(double(frame->Position) / 1e7, frame->Pixels.data(), frame->Pixels.size());
}
