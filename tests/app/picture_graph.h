// A fake graph with pictures: every position shows the drawn frame
// (position in tenths of a second) mod 12, a seek or a step raises the
// window's sample flag as the grabber would, and a hook runs at every seek
// (to press Cancel in the middle of a capture).
#pragma once

#include <functional>
#include <memory>

#include "capture/sample_flag.h"
#include "tests/app/fake_graph.h"
#include "tests/app/workflow_support.h"

// The frame number a position shows.
inline int PictureAt(int64_t position) { return static_cast<int>(position / 1000000 % 12); }

// The frame number a drawn frame shows (-1 when there is none): its block starts at 10 n.
inline int DrawnFrameNumber(TBitmap& frame) {
  if (frame.Width() < 160 || frame.Height() < 120) return -1;
  const auto* row = static_cast<const uint8_t*>(frame.ScanLine(60));
  for (int x = 0; x < 160; ++x)
    if (row[3 * x] == 40 && row[3 * x + 1] == 200 && row[3 * x + 2] == 90) return x / 10;
  return -1;
}

class TPictureGraph : public TFakeGraph {
 public:
  TSampleFlag* flag = nullptr;            // the window's, raised by seeks and steps
  bool hasVideo = true;                   // false: a sound-only file
  std::function<void(int seek)> onSeek;  // called after seek number `seek` (from 1)
  int seeks = 0;

  std::unique_ptr<TCaptureGraph> CaptureGraph() override { return std::make_unique<TCapture>(*this); }

 private:
  class TCapture : public TCaptureGraph {
   public:
    explicit TCapture(TPictureGraph& graph) : graph_(graph) {}
    bool Active() override { return graph_.Active(); }
    void Pause() override { graph_.Pause(); }
    int64_t CurrentPosition() override { return graph_.CurrentPosition(); }
    void Seek(int64_t position) override {
      graph_.SetPosition(position);
      if (graph_.flag) graph_.flag->Set();
      if (graph_.onSeek) graph_.onSeek(++graph_.seeks);
    }
    uint32_t DurationMs() override { return graph_.DurationMs(); }
    bool HasVideo() override { return graph_.hasVideo; }
    bool CopyLastSample(TBitmap& bitmap) override {
      DrawFrame(PictureAt(graph_.position), bitmap);
      return true;
    }
    void StepFrame() override {
      graph_.position += 400000;  // 40 ms
      if (graph_.flag) graph_.flag->Set();
    }

   private:
    TPictureGraph& graph_;
  };
};
