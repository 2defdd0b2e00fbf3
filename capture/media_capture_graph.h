// The captures' view of the real media graph (FFmpeg), shared by the desktop
// program and the command line.
#pragma once

#include "capture/capture_host.h"
#include "capture/sample_flag.h"

class TMediaGraph;

class TMediaCaptureGraph : public TCaptureGraph {
 public:
  explicit TMediaCaptureGraph(TMediaGraph& graph) : graph_(graph) {}

  bool Active() override;
  // Pauses and waits (bounded) until the streaming thread has answered every
  // earlier request, so no frame of the playback still on its way can set the
  // sample flag after the capture clears it.
  void Pause() override;
  int64_t CurrentPosition() override;
  void Seek(int64_t position) override;
  uint32_t DurationMs() override;
  bool HasVideo() override;
  bool CopyLastSample(TBitmap& bitmap) override;
  // Raises EInvalidOperation when the graph holds no video to step.
  void StepFrame() override;

 private:
  TMediaGraph& graph_;
};

// Makes the grabber's buffer callback set `flag` for every sample (the only
// thing the callback does). The flag must outlive the connection; disconnect
// with DisconnectSampleFlag before destroying it.
void ConnectSampleFlag(TMediaGraph& graph, TSampleFlag& flag);
void DisconnectSampleFlag(TMediaGraph& graph);

// Connects the flag for the lifetime of this object.
class TSampleFlagConnection {
 public:
  TSampleFlagConnection(TMediaGraph& graph, TSampleFlag& flag) : graph_(graph) {
    ConnectSampleFlag(graph, flag);
  }
  ~TSampleFlagConnection() { DisconnectSampleFlag(graph_); }
  TSampleFlagConnection(const TSampleFlagConnection&) = delete;
  TSampleFlagConnection& operator=(const TSampleFlagConnection&) = delete;

 private:
  TMediaGraph& graph_;
};
