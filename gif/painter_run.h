// The run loop of the animation painter, apart from threads, bitmaps and the
// image model: it walks the frames, waits their delays, paints them, loops
// and fires the painter's events through a host. The painter is the real
// host; tests drive the loop with a scripted one and a virtual clock.
//
// Thread rule: everything here runs on the thread that runs the painter
// (its own thread when threaded, the caller's otherwise). The host decides
// which of its calls hop to the GUI thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "gif/painter_timing.h"

namespace painter_run {

enum class Event : uint8_t { BeginAnimation, BeforeFrame, AfterFrame, NextLoop, EndAnimation };

// What the loop needs to know of one frame.
struct FrameFacts {
  bool Empty = false;
  // The frame's first loop extension, if any, and its repeat count.
  bool HasLoopExtension = false;
  uint16_t RepeatCount = 0;
  // Disposal of the frame's last graphic control extension (keep when none).
  uint8_t Disposal = 1;
  // Delay of the frame's own control extension.
  bool HasControl = false;
  uint16_t DelayCentiseconds = 0;
};

// Paint-option bits the loop reads (same bit numbers as the image's options).
struct LoopOptions {
  bool Threaded = false;
  bool Animated = false;
  bool Looped = false;
  bool LoopForever = false;
  int SpeedPercent = 100;
};

// The painter's state the loop maintains and the host's paint steps read.
struct RunState {
  int32_t ActiveFrame = -1;
  uint8_t CurrentDisposal = 1;
  uint8_t PreviousDisposal = 1;
  // Also polled by the GUI thread while it waits for a first frame.
  std::atomic<bool> HasPainted{false};
};

class Host {
 public:
  virtual ~Host() = default;
  virtual int FrameCount() = 0;
  virtual FrameFacts FactsOf(int frame) = 0;
  virtual bool Terminated() = 0;
  virtual void Fire(Event event) = 0;
  // Paints the active frame (the host picks direct or buffered painting) and
  // sets HasPainted.
  virtual void PaintActiveFrame() = 0;
  // Renders a frame before its delay, so rendering time falls in the delay.
  // Called for every frame before it is painted.
  virtual void RenderAhead(int frame) = 0;

  // Time, in ms of a steady clock.
  virtual int64_t NowMs() = 0;
  // Threaded painters: waits on the wake event for `ms` (-1: without end).
  // Answers true when the wait timed out, false when it was woken.
  virtual bool WaitForWake(int32_t ms) = 0;
  // Synchronous painters: sleeps `ms` (0 yields the processor).
  virtual void Sleep(int32_t ms) = 0;
  // Synchronous painters: serves the caller's pending messages; a quit
  // request terminates the painter.
  virtual void PumpMessages() = 0;
};

// Runs the whole animation: from the begin event to the end event, or until
// the host reports termination. Errors raised by the host propagate.
void RunAnimation(Host& host, RunState& state, const LoopOptions& options);

}  // namespace painter_run
