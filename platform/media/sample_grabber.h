// The sample grabber: every video sample the graph plays passes through it.
// It keeps the last one and calls the buffer callback for each, on the
// streaming thread. Samples are 24-bit BGR, rows top to bottom, padded to 4
// bytes (TVideoFrame's layout).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/media/video_frame.h"

namespace media_detail {
class StreamingThread;
}

class TBitmap;

class TSampleGrabber {
 public:
  // Called on the streaming thread for every sample: the sample time in
  // seconds from the start of the media, the pixels and their byte count.
  // Keep it short and do not call the graph from it (see media_graph.h).
  using TBufferCallback = std::function<void(double sample_time, const uint8_t* buffer, size_t length)>;

  // Any thread. Once it returns, the previous callback is not running and
  // will not be called again.
  void SetBufferCallback(TBufferCallback callback);

  // Any thread. True while the graph has a video stream rendered through
  // the grabber.
  bool Connected() const;

  // Any thread. The last sample that passed, or nullptr.
  TVideoFramePtr LastSample() const;

  // Copies the last sample into `bitmap`, which becomes a 24-bit DIB of
  // the frame's size. The bitmap shares the sample's pixels until it is
  // changed, so the copy is made only when it is needed. False, with the bitmap untouched, when not connected
  // to a video stream or no sample has passed yet.
  bool CopyLastSample(TBitmap& bitmap) const;

  // Samples passed since the graph connected the grabber.
  uint64_t SampleCount() const;

 private:
  friend class TMediaGraph;
  friend class media_detail::StreamingThread;
  void Connect(bool connected);          // graph, owner thread
  void Deliver(const TVideoFramePtr& f); // streaming thread

  mutable std::mutex sample_mutex_;
  bool connected_ = false;
  TVideoFramePtr last_;
  uint64_t count_ = 0;

  std::mutex callback_mutex_;  // held while the callback runs
  TBufferCallback callback_;
};
