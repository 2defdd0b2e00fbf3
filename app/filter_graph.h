// The program's media graph: TMediaGraph (FFmpeg) behind the window's graph
// interface, with its frames turned into images for the video window.
// User-interface thread only, like the graph it wraps.
#pragma once

#include "app/app_graph.h"
#include "platform/media/media_graph.h"

class TFilterGraph final : public TAppGraph {
 public:
  explicit TFilterGraph(TAudioSinkFactory audioSinks = {});

  TMediaGraph& Graph() { return graph_; }
  TMediaGraph* Media() override { return &graph_; }
  std::unique_ptr<TCaptureGraph> CaptureGraph() override;

  bool Active() const override { return graph_.Active(); }
  bool Playing() const override { return graph_.Active() && graph_.State() == TGraphState::Running; }
  void Deactivate() override;
  void Activate() override { graph_.Activate(); }
  void RenderFile(const std::string& path) override { graph_.RenderFile(path); }
  void Run() override { graph_.Run(); }
  bool Pause() override { return graph_.Active() && graph_.Pause(); }
  void Stop() override {
    if (graph_.Active()) graph_.Stop();
  }

  int64_t CurrentPosition() override { return graph_.Active() ? graph_.CurrentPosition() : 0; }
  void SetPosition(int64_t position) override {
    if (graph_.Active()) graph_.SetPosition(position);
  }
  int64_t StopPosition() override { return graph_.Active() ? graph_.Duration() : 0; }
  uint32_t DurationMs() override;

  bool HasAudio() override { return graph_.Active() && graph_.HasAudio(); }
  int Volume() override { return graph_.Volume(); }
  void SetVolume(int volume) override { graph_.SetVolume(volume); }

  std::vector<TFilterDescription> Filters() override;
  std::optional<TVideoSize> VideoSize() override;
  std::vector<std::string> Warnings() override;
  std::optional<QImage> TakeNewFrame() override;
  std::optional<double> FrameIntervalMs() override;

 private:
  TMediaGraph graph_;
  TVideoFramePtr shown_;
};

// A video frame as an image that shares the frame's pixels.
QImage FrameImage(const TVideoFramePtr& frame);
