#include "gif/painter_run.h"

#include <algorithm>

namespace painter_run {
namespace {

using painter_timing::FrameWaitTimer;

class Run {
 public:
  Run(Host& host, RunState& state, const LoopOptions& options)
      : PainterHost(host), State(state), Options(options) {}

  void Play() {
    Begin();
    do {
      if (!PlayPass()) break;
      if (LoopCounter > 0) --LoopCounter;
    } while (Options.Animated && Options.Looped && (LoopCounter != 0 || Options.LoopForever) &&
             !PainterHost.Terminated());
    End();
  }

 private:
  void Begin() {
    State.ActiveFrame = 0;
    PainterHost.Fire(Event::BeginAnimation);
    State.HasPainted = false;
    LoopCounter = 1;
    LoopStart = State.ActiveFrame;
    LoopExtensionSeen = false;
    // A threaded painter shows its first frame at once; a synchronous one
    // yields to the caller's messages first.
    PendingDelay = Options.Threaded ? 0 : 1;
    State.PreviousDisposal = 1;
    Timer.Start(PainterHost.NowMs());
  }

  // One pass over the frames from the loop start. Answers false when the pass
  // showed no frame at all: looping again would only spin.
  bool PlayPass() {
    State.ActiveFrame = LoopStart;
    if (State.HasPainted) PainterHost.Fire(Event::NextLoop);
    bool showedFrame = false;
    // A handler may move the active frame anywhere; below 0 ends the pass.
    while (!PainterHost.Terminated() && State.ActiveFrame >= 0 &&
           State.ActiveFrame < PainterHost.FrameCount()) {
      const FrameFacts facts = PainterHost.FactsOf(State.ActiveFrame);
      if (facts.Empty) break;
      WaitBeforeFrame();
      showedFrame = true;
      if (PainterHost.Terminated()) break;
      PainterHost.Fire(Event::BeforeFrame);
      if (PainterHost.Terminated()) break;
      TakeFrameFacts(facts);
      PainterHost.PaintActiveFrame();
      State.PreviousDisposal = State.CurrentDisposal;
      if (PainterHost.Terminated()) break;
      PendingDelay = painter_timing::NextFrameDelay(facts.HasControl, facts.DelayCentiseconds,
                                                     !Options.Threaded);
      const int32_t before = State.ActiveFrame;
      PainterHost.Fire(Event::AfterFrame);
      if (PainterHost.Terminated()) break;
      if (State.ActiveFrame == before) ++State.ActiveFrame;
      if (!Options.Animated) break;
    }
    return showedFrame;
  }

  void TakeFrameFacts(const FrameFacts& facts) {
    State.CurrentDisposal = facts.Disposal;
    if (facts.HasLoopExtension && !LoopExtensionSeen) {
      LoopExtensionSeen = true;
      const bool endless = Options.Threaded && (facts.RepeatCount == 0 || Options.LoopForever);
      LoopCounter = endless ? -1 : facts.RepeatCount;
      LoopStart = State.ActiveFrame;
    }
  }

  void WaitBeforeFrame() {
    // Every frame is rendered here, also one shown at once, so that a
    // threaded painter's GUI steps only ever read finished renderings.
    PainterHost.RenderAhead(State.ActiveFrame);
    if (PendingDelay <= 0) {
      PainterHost.Sleep(0);
      return;
    }
    const int32_t wait =
        Timer.Compute(PendingDelay, PainterHost.NowMs(), Options.SpeedPercent, Options.Threaded);
    if (Options.Threaded)
      WaitThreaded(wait);
    else
      WaitSynchronous(wait);
  }

  void WaitThreaded(int32_t wait) {
    if (wait <= 0 && Options.SpeedPercent != 0) return;
    if (!PainterHost.WaitForWake(wait)) Timer.WokenEarly(PainterHost.NowMs());
  }

  // Sleeps in slices and serves the caller's messages between them, so the
  // program stays responsive while a synchronous painter waits.
  void WaitSynchronous(int32_t wait) {
    int64_t left = std::max(wait, 1);
    while (left > 0 && !PainterHost.Terminated()) {
      const int64_t start = PainterHost.NowMs();
      PainterHost.Sleep(static_cast<int32_t>(std::min<int64_t>(left, painter_timing::kSleepSliceMs)));
      left -= PainterHost.NowMs() - start;
      PainterHost.PumpMessages();
    }
  }

  void End() {
    State.ActiveFrame = -1;
    PainterHost.Fire(Event::EndAnimation);
  }

  Host& PainterHost;
  RunState& State;
  const LoopOptions Options;
  FrameWaitTimer Timer;
  int LoopCounter = 1;
  int32_t LoopStart = 0;
  bool LoopExtensionSeen = false;
  int PendingDelay = 0;
};

}  // namespace

void RunAnimation(Host& host, RunState& state, const LoopOptions& options) {
  Run(host, state, options).Play();
}

}  // namespace painter_run
