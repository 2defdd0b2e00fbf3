// One PipeWire video stream taken in as 32-bit pictures (blue, green, red,
// unused), on PipeWire's own thread. The latest picture is kept; a reader
// takes it when it wants one, so a fast producer never queues up and a still
// screen (which sends nothing new) keeps showing its last picture.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/pixel_view.h"
#include "platform/screen/screen_source.h"

class TPipeWireStream {
 public:
  virtual ~TPipeWireStream() = default;
  // Waits until the first picture has come, at most `timeout`. Raises
  // EScreenError when it does not come or the stream fails.
  virtual void WaitFirstPicture(std::chrono::milliseconds timeout) = 0;
  // The newest picture that has come (Bgrx32), owned by the stream and valid
  // until the next call. Raises EScreenError once the stream has failed or
  // ended. Call from one thread at a time.
  virtual TPixelView Latest() = 0;
};

// Connects to node `node` through the PipeWire connection `fd` (taken over
// and closed by the stream). Raises EScreenError when PipeWire refuses.
std::unique_ptr<TPipeWireStream> OpenPipeWireStream(int fd, uint32_t node);
