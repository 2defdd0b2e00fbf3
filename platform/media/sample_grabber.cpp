#include "platform/media/sample_grabber.h"

#include "platform/bitmap.h"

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
  if (callback_) callback_(double(frame->position) / 1e7, frame->Pixels(), frame->PixelBytes());
}

bool TSampleGrabber::CopyLastSample(TBitmap& bitmap) const {
  const TVideoFramePtr frame = LastSample();
  if (!frame) return false;
  // The bitmap shares the frame's pixels; it copies them only if it is
  // changed, so a grab that is only read costs no copy.
  platform_detail::BitmapAccess::Share(bitmap, frame->image);
  return true;
}
