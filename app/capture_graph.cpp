/*
 * Picks the graph the captures use: the FFmpeg-backed one when the app graph exposes a media
 * graph, otherwise an adapter that passes player calls straight through.
 */
#include "app/capture_graph.h"

#include "app/app_graph.h"
#include "capture/media_capture_graph.h"
#include "platform/exceptions.h"

namespace {

class TPlayerCaptureGraph : public TCaptureGraph {
 public:
  explicit TPlayerCaptureGraph(TAppGraph& graph) : graph_(graph) {}
  bool Active() override { return graph_.Active(); }
  void Pause() override { graph_.Pause(); }
  int64_t CurrentPosition() override { return graph_.CurrentPosition(); }
  void Seek(int64_t position) override { graph_.SetPosition(position); }
  uint32_t DurationMs() override { return graph_.DurationMs(); }
  // There is no sample to copy, so grabbing always fails.
  bool CopyLastSample(TBitmap&) override { return false; }
  void StepFrame() override { throw EInvalidOperation("The video cannot be stepped frame by frame"); }

 private:
  TAppGraph& graph_;
};

}  // namespace

std::unique_ptr<TCaptureGraph> MakeCaptureGraph(TAppGraph& graph) {
  if (TMediaGraph* media = graph.Media()) return std::make_unique<TMediaCaptureGraph>(*media);
  // The adapter holds the TAppGraph by reference, so that graph must outlive the result.
  return std::make_unique<TPlayerCaptureGraph>(graph);
}
