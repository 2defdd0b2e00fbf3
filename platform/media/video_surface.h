// The video window's surface: the latest frame the graph showed, for the
// desktop program to draw. The graph sets it on the streaming thread; the
// window reads it on its own thread when told a new frame is there.
#pragma once

#include <functional>
#include <mutex>

#include "platform/media/video_frame.h"

namespace media_detail {
class StreamingThread;
}

class TVideoSurface {
 public:
  // Called on the streaming thread after each new frame. A window typically
  // posts a repaint to its own thread from here. Once SetFrameListener
  // returns, the previous listener is not running and will not be called.
  using TFrameListener = std::function<void()>;
  void SetFrameListener(TFrameListener listener);

  // Any thread. The frame on show, or nullptr before the first one.
  TVideoFramePtr LatestFrame() const;

 private:
  friend class TMediaGraph;
  friend class media_detail::StreamingThread;
  void Show(const TVideoFramePtr& frame);  // streaming thread
  void Clear();

  mutable std::mutex frame_mutex_;
  TVideoFramePtr frame_;
  std::mutex listener_mutex_;
  TFrameListener listener_;
};
