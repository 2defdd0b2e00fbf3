#include "gif/painter_run.h"

#include <algorithm>

namespace painter_run {
namespace {

using painter_timing::FrameWaitTimer;

class Run {
 public:
  Run(Host& host, RunState& state, const LoopOptions& options)
      : host_(host), state_(state), options_(options) {}

  void Play() {
    Begin();
    do {
      if (!PlayPass()) break;
      if (loopCounter_ > 0) --loopCounter_;
    } while (options_.animated && options_.looped && (loopCounter_ != 0 || options_.loopForever) &&
             !host_.Terminated());
    End();
  }

 private:
  void Begin() {
    state_.activeFrame = 0;
    host_.Fire(Event::BeginAnimation);
    state_.hasPainted = false;
    loopCounter_ = 1;
    loopStart_ = state_.activeFrame;
    loopExtensionSeen_ = false;
    // A threaded painter shows its first frame at once; a synchronous one
    // yields to the caller's messages first.
    pendingDelay_ = options_.threaded ? 0 : 1;
    state_.previousDisposal = 1;
    timer_.Start(host_.NowMs());
  }

  // One pass over the frames from the loop start. Answers false when the pass
  // showed no frame at all: looping again would only spin.
  bool PlayPass() {
    state_.activeFrame = loopStart_;
    if (state_.hasPainted) host_.Fire(Event::NextLoop);
    bool showedFrame = false;
    // A handler may move the active frame anywhere; below 0 ends the pass.
    while (!host_.Terminated() && state_.activeFrame >= 0 &&
           state_.activeFrame < host_.FrameCount()) {
      const FrameFacts facts = host_.FactsOf(state_.activeFrame);
      if (facts.empty) break;
      WaitBeforeFrame();
      showedFrame = true;
      if (host_.Terminated()) break;
      host_.Fire(Event::BeforeFrame);
      if (host_.Terminated()) break;
      TakeFrameFacts(facts);
      host_.PaintActiveFrame();
      state_.previousDisposal = state_.currentDisposal;
      if (host_.Terminated()) break;
      pendingDelay_ = painter_timing::NextFrameDelay(facts.hasControl, facts.delayCentiseconds,
                                                     !options_.threaded);
      const int32_t before = state_.activeFrame;
      host_.Fire(Event::AfterFrame);
      if (host_.Terminated()) break;
      if (state_.activeFrame == before) ++state_.activeFrame;
      if (!options_.animated) break;
    }
    return showedFrame;
  }

  void TakeFrameFacts(const FrameFacts& facts) {
    state_.currentDisposal = facts.disposal;
    if (facts.hasLoopExtension && !loopExtensionSeen_) {
      loopExtensionSeen_ = true;
      const bool endless = options_.threaded && (facts.repeatCount == 0 || options_.loopForever);
      loopCounter_ = endless ? -1 : facts.repeatCount;
      loopStart_ = state_.activeFrame;
    }
  }

  void WaitBeforeFrame() {
    // Every frame is rendered here, also one shown at once, so that a
    // threaded painter's GUI steps only ever read finished renderings.
    host_.RenderAhead(state_.activeFrame);
    if (pendingDelay_ <= 0) {
      host_.Sleep(0);
      return;
    }
    const int32_t wait =
        timer_.Compute(pendingDelay_, host_.NowMs(), options_.speedPercent, options_.threaded);
    if (options_.threaded)
      WaitThreaded(wait);
    else
      WaitSynchronous(wait);
  }

  void WaitThreaded(int32_t wait) {
    if (wait <= 0 && options_.speedPercent != 0) return;
    if (!host_.WaitForWake(wait)) timer_.WokenEarly(host_.NowMs());
  }

  // Sleeps in slices and serves the caller's messages between them, so the
  // program stays responsive while a synchronous painter waits.
  void WaitSynchronous(int32_t wait) {
    int64_t left = std::max(wait, 1);
    while (left > 0 && !host_.Terminated()) {
      const int64_t start = host_.NowMs();
      host_.Sleep(static_cast<int32_t>(std::min<int64_t>(left, painter_timing::kSleepSliceMs)));
      left -= host_.NowMs() - start;
      host_.PumpMessages();
    }
  }

  void End() {
    state_.activeFrame = -1;
    host_.Fire(Event::EndAnimation);
  }

  Host& host_;
  RunState& state_;
  const LoopOptions options_;
  FrameWaitTimer timer_;
  int loopCounter_ = 1;
  int32_t loopStart_ = 0;
  bool loopExtensionSeen_ = false;
  int pendingDelay_ = 0;
};

}  // namespace

void RunAnimation(Host& host, RunState& state, const LoopOptions& options) {
  Run(host, state, options).Play();
}

}  // namespace painter_run
