// The media graph as the window sees it: the player's operations plus the
// frames for the video window. Implementations must be used from the
// user-interface thread only (they may decode on threads of their own).
#pragma once

#include <QImage>
#include <memory>
#include <optional>

#include "capture/capture_host.h"
#include "capture/video_player.h"

class TMediaGraph;

class TAppGraph : public TPlayerGraph {
 public:
  // The FFmpeg graph underneath, for the capture workflows (sample grabber,
  // frame stepping); null for graphs that only stand in for one.
  virtual TMediaGraph* Media() { return nullptr; }

  // The captures' view of this graph: its sample grabber and frame stepping.
  virtual std::unique_ptr<TCaptureGraph> CaptureGraph() = 0;

  // True while the graph runs (not paused, not stopped).
  virtual bool Playing() const = 0;

  // The newest decoded frame when it changed since the last call.
  virtual std::optional<QImage> TakeNewFrame() = 0;

  // The time between two pictures at the rate the open video states, in
  // milliseconds, known from the file whatever the playback keeps up with;
  // nothing when no video is open or it states no rate.
  virtual std::optional<double> FrameIntervalMs() { return std::nullopt; }
};
