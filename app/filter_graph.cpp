/*
 * Adapts TMediaGraph to the window's graph interface. While the graph is not active, queries
 * answer with neutral values (0, empty, nothing) and commands do nothing. Durations and intervals
 * are converted to milliseconds. shown_ holds the last frame handed out, so TakeNewFrame returns
 * each decoded frame at most once. Deactivate clears shown_, so no frame of the old session is
 * compared against later.
 */
#include "app/filter_graph.h"

#include "capture/media_capture_graph.h"

// The audio sink factory moves into the wrapped graph.
TFilterGraph::TFilterGraph(TAudioSinkFactory audioSinks) : graph_(std::move(audioSinks)) {}

std::unique_ptr<TCaptureGraph> TFilterGraph::CaptureGraph() { return std::make_unique<TMediaCaptureGraph>(graph_); }

void TFilterGraph::Deactivate() {
  graph_.Deactivate();
  shown_.reset();
}

uint32_t TFilterGraph::DurationMs() {
  if (!graph_.Active()) return 0;
  const int32_t ms = graph_.DurationMs();
  // A negative duration is reported as 0.
  return ms < 0 ? 0 : static_cast<uint32_t>(ms);
}

std::vector<TFilterDescription> TFilterGraph::Filters() {
  std::vector<TFilterDescription> filters;
  if (!graph_.Active()) return filters;
  for (const TFilterInfo& info : graph_.Filters()) {
    TFilterDescription filter{info.Name, {}};
    for (const TPinInfo& pinInfo : info.Pins) {
      TPinDescription pin;
      pin.output = pinInfo.Direction == TPinDirection::Output;
      for (const TMediaTypeInfo& type : pinInfo.MediaTypes) pin.media_types.push_back(type.Description());
      filter.pins.push_back(std::move(pin));
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

std::optional<double> TFilterGraph::FrameIntervalMs() {
  const int64_t duration = graph_.Active() ? graph_.VideoFrameDuration() : 0;  // 100 ns units
  if (duration <= 0) return std::nullopt;
  // The duration is in 100 ns units, so 400000 gives 40 ms. Zero or negative means no known
  // interval.
  return static_cast<double>(duration) / 10000.0;
}

std::optional<TVideoSize> TFilterGraph::VideoSize() {
  if (!graph_.Active() || !graph_.HasVideo()) return std::nullopt;
  return TVideoSize{graph_.VideoWidth(), graph_.VideoHeight()};
}

std::optional<QImage> TFilterGraph::TakeNewFrame() {
  const TVideoFramePtr frame = graph_.VideoSurface().LatestFrame();
  // There is nothing new when no frame has arrived yet, or when the latest frame is the same
  // pointer as the one last returned.
  if (!frame || frame == shown_) return std::nullopt;
  shown_ = frame;
  return FrameImage(frame);
}

QImage FrameImage(const TVideoFramePtr& frame) {
  // An empty or zero-sized frame gives a null image.
  if (!frame || frame->width <= 0 || frame->height <= 0) return {};
  // The image keeps the frame alive for as long as it uses its pixels.
  auto* keeper = new TVideoFramePtr(frame);
  // The image reads the frame's rows, using its stride, as 3-byte BGR pixels without copying them.
  // When the image's last copy goes, the cleanup function deletes the heap-held pointer, which
  // releases this reference to the frame.
  return QImage(
      frame->Pixels(), frame->width, frame->height, frame->stride, QImage::Format_BGR888,
      [](void* info) { delete static_cast<TVideoFramePtr*>(info); }, keeper);
}

std::vector<std::string> TFilterGraph::Warnings() {
  if (!graph_.Active()) return {};
  return graph_.Warnings();
}
