/*
 * Keeps the frame and the listener under separate mutexes, so LatestFrame never waits on a running
 * listener.
 */
#include "platform/media/video_surface.h"

void TVideoSurface::SetFrameListener(TFrameListener listener) {
  std::lock_guard lock(listener_mutex_);
  listener_ = std::move(listener);
}

TVideoFramePtr TVideoSurface::LatestFrame() const {
  std::lock_guard lock(frame_mutex_);
  return frame_;
}

void TVideoSurface::Show(const TVideoFramePtr& frame) {
  if (!frame) return;
  {
    std::lock_guard lock(frame_mutex_);
    frame_ = frame;
  }
  // Calling under listener_mutex_ is what lets SetFrameListener guarantee the old listener has
  // finished.
  std::lock_guard lock(listener_mutex_);
  if (listener_) listener_();
}

void TVideoSurface::Clear() {
  std::lock_guard lock(frame_mutex_);
  frame_.reset();
}
