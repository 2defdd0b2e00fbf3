// A media graph that plays nothing: every file fails to render. Used where the
// program is built without the media layer, and by tests of the window alone.
#pragma once

#include "app/app_graph.h"

class TNoMediaGraph : public TAppGraph {
 public:
  bool Active() const override { return active_; }
  void Deactivate() override { active_ = false; }
  void Activate() override { active_ = true; }
  void RenderFile(const std::string& path) override;
  void Run() override {}
  bool Pause() override { return false; }
  void Stop() override {}
  int64_t CurrentPosition() override { return 0; }
  void SetPosition(int64_t) override {}
  int64_t StopPosition() override { return 0; }
  uint32_t DurationMs() override { return 0; }
  bool HasAudio() override { return false; }
  int Volume() override { return 0; }
  void SetVolume(int) override {}
  std::vector<TFilterDescription> Filters() override { return {}; }
  std::optional<TVideoSize> VideoSize() override { return std::nullopt; }
  std::optional<QImage> TakeNewFrame() override { return std::nullopt; }

 private:
  bool active_ = false;
};
