// A media graph for tests of the window: positions move exactly where they
// are set, and every call is recorded.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "app/app_graph.h"
#include "platform/exceptions.h"

// The captures' view of a fake graph: the player's operations, no picture to
// grab, no frame stepping.
class TFakeCaptureGraph : public TCaptureGraph {
 public:
  // Holds a reference to the player graph, which must outlive it. Seek goes through SetPosition,
  // so the captures' seeks show up in the player's calls.
  explicit TFakeCaptureGraph(TAppGraph& graph) : graph_(graph) {}
  bool Active() override { return graph_.Active(); }
  void Pause() override { graph_.Pause(); }
  int64_t CurrentPosition() override { return graph_.CurrentPosition(); }
  void Seek(int64_t position) override { graph_.SetPosition(position); }
  uint32_t DurationMs() override { return graph_.DurationMs(); }
  bool CopyLastSample(TBitmap&) override { return false; }
  // Any capture path that steps frame by frame fails here with EInvalidOperation.
  void StepFrame() override { throw EInvalidOperation("The video cannot be stepped frame by frame"); }

 private:
  TAppGraph& graph_;
};

// Tests set the public fields to script the graph and read calls afterwards. Each command leaves a
// line there, such as "SetPosition 40000".
class TFakeGraph : public TAppGraph {
 public:
  bool active = false;
  bool renderFails = false;
  bool runFails = false;
  bool hasAudio = true;
  int64_t position = 0;
  uint32_t durationMs = 0;
  int volume = -1500;
  std::string state = "stopped";
  std::vector<std::string> calls;
  std::vector<TFilterDescription> filters;
  std::optional<TVideoSize> videoSize;
  std::optional<double> frameIntervalMs;  // the rate the "file" states

  bool Active() const override { return active; }
  // Run sets state even while the graph is inactive, so playing also needs active.
  bool Playing() const override { return active && state == "running"; }
  void Deactivate() override {
    calls.push_back("Deactivate");
    active = false;
  }
  void Activate() override {
    calls.push_back("Activate");
    active = true;
  }
  void RenderFile(const std::string& path) override {
    calls.push_back("RenderFile " + path);
    if (renderFails) throw std::runtime_error("cannot render");
  }
  void Run() override {
    calls.push_back("Run");
    // Throws before state changes, so a failed Run leaves the graph in whatever state it already
    // had.
    if (runFails) throw std::runtime_error("cannot run the graph");
    state = "running";
  }
  bool Pause() override {
    calls.push_back("Pause");
    // The call is recorded even when the graph is inactive; then state stays as it was and false
    // is returned.
    if (!active) return false;
    state = "paused";
    return true;
  }
  void Stop() override {
    calls.push_back("Stop");
    state = "stopped";
  }
  // Reads 0 while the graph is inactive, though SetPosition still stores the value for later.
  int64_t CurrentPosition() override { return active ? position : 0; }
  void SetPosition(int64_t p) override {
    calls.push_back("SetPosition " + std::to_string(p));
    position = p;
  }
  // Not gated on active, unlike DurationMs. The value is widened to 64 bits before it is
  // multiplied by 10000 per millisecond, so 3000 ms gives 30000000 and long durations don't wrap.
  int64_t StopPosition() override { return int64_t{durationMs} * 10000; }
  uint32_t DurationMs() override { return active ? durationMs : 0; }
  bool HasAudio() override { return hasAudio; }
  int Volume() override { return volume; }
  void SetVolume(int v) override {
    calls.push_back("SetVolume " + std::to_string(v));
    volume = v;
  }
  std::vector<TFilterDescription> Filters() override { return filters; }
  std::optional<TVideoSize> VideoSize() override { return videoSize; }
  std::optional<QImage> TakeNewFrame() override { return std::nullopt; }
  std::optional<double> FrameIntervalMs() override { return active ? frameIntervalMs : std::nullopt; }
  // Each call gives a new wrapper over this same fake.
  std::unique_ptr<TCaptureGraph> CaptureGraph() override { return std::make_unique<TFakeCaptureGraph>(*this); }
};
