/*
 * Adapts a TMediaGraph to the TCaptureGraph calls of the captures, mostly by forwarding each one,
 * and hooks the grabber's buffer callback to a TSampleFlag.
 */
#include "capture/media_capture_graph.h"

#include <chrono>

#include "platform/exceptions.h"
#include "platform/media/media_graph.h"

bool TMediaCaptureGraph::Active() { return graph_.Active(); }

void TMediaCaptureGraph::Pause() {
  graph_.Pause();
  graph_.WaitUntilIdle(std::chrono::seconds(10));
}

int64_t TMediaCaptureGraph::CurrentPosition() { return graph_.CurrentPosition(); }

void TMediaCaptureGraph::Seek(int64_t position) { graph_.SetPosition(position); }

uint32_t TMediaCaptureGraph::DurationMs() { return static_cast<uint32_t>(graph_.DurationMs()); }

// Rendered is checked first, so a graph with nothing rendered reports no video.
bool TMediaCaptureGraph::HasVideo() { return graph_.Rendered() && graph_.HasVideo(); }

bool TMediaCaptureGraph::CopyLastSample(TBitmap& bitmap) {
  return graph_.SampleGrabber().CopyLastSample(bitmap);
}

void TMediaCaptureGraph::StepFrame() {
  if (!graph_.StepFrame()) throw EInvalidOperation("The video cannot be stepped frame by frame");
}

void ConnectSampleFlag(TMediaGraph& graph, TSampleFlag& flag) {
  // The sample's time, data and size are ignored because only its arrival matters here; the
  // picture itself is read later through CopyLastSample.
  graph.SampleGrabber().SetBufferCallback(
      [&flag](double, const uint8_t*, size_t) { flag.Set(); });
}

// Passing an empty callback replaces the lambda that refers to the flag.
void DisconnectSampleFlag(TMediaGraph& graph) { graph.SampleGrabber().SetBufferCallback({}); }
