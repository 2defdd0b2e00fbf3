#include "platform/media/sample_grabber.h"

#include <cstring>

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
  if (callback_) callback_(double(frame->Position) / 1e7, frame->Pixels.data(), frame->Pixels.size());
}

bool TSampleGrabber::CopyLastSample(TBitmap& bitmap) const {
  const TVideoFramePtr frame = LastSample();
  if (!frame) return false;
  // A bitmap of the right size and format is written in place, which saves
  // allocating and clearing a frame's worth of memory on every grab.
  const bool reuse = bitmap.Width() == frame->Width && bitmap.Height() == frame->Height &&
                     bitmap.PixelFormat() == pf24bit && bitmap.HandleType() == bmDIB;
  TBitmap fresh;
  TBitmap& target = reuse ? bitmap : fresh;
  if (!reuse) {
    fresh.SetPixelFormat(pf24bit);
    fresh.SetHandleType(bmDIB);
    fresh.SetSize(frame->Width, frame->Height);
  }
  const size_t row_bytes = static_cast<size_t>(frame->Width) * 3;
  for (int y = 0; y < frame->Height; ++y) std::memcpy(target.ScanLine(y), frame->Row(y), row_bytes);
  if (reuse)
    bitmap.Changed(&bitmap);
  else
    bitmap.Assign(&fresh);
  return true;
}
