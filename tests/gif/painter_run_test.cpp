#include "gif/painter_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using painter_run::Event;
using painter_run::FrameFacts;
using painter_run::LoopOptions;
using painter_run::RunState;

// A scripted host on a virtual clock: it logs paints and events, records
// every wait, and ends the run after a given number of paints.
class ScriptedHost : public painter_run::Host {
 public:
  std::vector<FrameFacts> frames;
  RunState state;
  int stopAfterPaints = 1000;
  int paintCostMs = 0;
  std::function<void(RunState&)> onAfterFrame;
  std::function<void()> onPump;

  std::vector<int> paints;
  std::string events;
  std::vector<int32_t> wakeWaits;
  std::vector<int32_t> sleeps;
  std::vector<int> rendered;
  int64_t now = 0;
  bool terminated = false;

  int FrameCount() override { return static_cast<int>(frames.size()); }
  FrameFacts FactsOf(int frame) override { return frames.at(frame); }
  bool Terminated() override { return terminated; }
  void Fire(Event event) override {
    static const char kLetters[] = "BbaNE";
    events += kLetters[static_cast<int>(event)];
    if (event == Event::AfterFrame && onAfterFrame) onAfterFrame(state);
  }
  void PaintActiveFrame() override {
    paints.push_back(state.ActiveFrame);
    state.HasPainted = true;
    now += paintCostMs;
    if (static_cast<int>(paints.size()) >= stopAfterPaints) terminated = true;
  }
  void RenderAhead(int frame) override { rendered.push_back(frame); }
  int64_t NowMs() override { return now; }
  bool WaitForWake(int32_t ms) override {
    wakeWaits.push_back(ms);
    if (ms < 0) {  // only a cancel ends an endless wait
      terminated = true;
      return false;
    }
    now += ms;
    return true;
  }
  void Sleep(int32_t ms) override {
    sleeps.push_back(ms);
    now += ms;
  }
  void PumpMessages() override {
    if (onPump) onPump();
  }

  void Run(const LoopOptions& options) { painter_run::RunAnimation(*this, state, options); }
};

FrameFacts Frame(uint16_t delay = 0, uint8_t disposal = 1) {
  FrameFacts f;
  f.HasControl = true;
  f.DelayCentiseconds = delay;
  f.Disposal = disposal;
  return f;
}

FrameFacts WithLoop(FrameFacts f, uint16_t count) {
  f.HasLoopExtension = true;
  f.RepeatCount = count;
  return f;
}

LoopOptions Options(bool threaded, bool loopForever = false) {
  LoopOptions o;
  o.Threaded = threaded;
  o.Animated = true;
  o.Looped = true;
  o.LoopForever = loopForever;
  return o;
}

TEST(PainterRun, PassesFollowTheLoopCountAndOptions) {
  struct Case {
    const char* name;
    std::optional<uint16_t> loopCount;  // none: no loop extension
    LoopOptions options;
    int expectedPaints;  // -1: endless (stopped by the host)
  };
  LoopOptions notLooped = Options(true);
  notLooped.Looped = false;
  LoopOptions notAnimated = Options(true);
  notAnimated.Animated = false;
  const Case cases[] = {
      {"count 0 threaded is endless", 0, Options(true), -1},
      {"count 0 synchronous plays once", 0, Options(false), 3},
      {"count 3 threaded", 3, Options(true), 9},
      {"count 3 synchronous", 3, Options(false), 9},
      {"no loop extension plays once", std::nullopt, Options(true), 3},
      {"loop forever without extension", std::nullopt, Options(true, true), -1},
      {"loop forever beats a count", 2, Options(false, true), -1},
      {"not looped", 3, notLooped, 3},
      {"not animated shows the first frame", 3, notAnimated, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHost host;
    host.frames = {Frame(5), Frame(5), Frame(5)};
    if (c.loopCount) host.frames[0] = WithLoop(host.frames[0], *c.loopCount);
    host.stopAfterPaints = 40;
    host.Run(c.options);
    EXPECT_EQ(static_cast<int>(host.paints.size()), c.expectedPaints < 0 ? 40 : c.expectedPaints);
    EXPECT_EQ(host.state.ActiveFrame, -1);
    EXPECT_EQ(host.events.back(), 'E');
  }
}

TEST(PainterRun, LaterPassesStartAtTheFrameWithTheLoopExtension) {
  ScriptedHost host;
  host.frames = {Frame(), Frame(), WithLoop(Frame(), 3), Frame()};
  host.Run(Options(true));
  EXPECT_EQ(host.paints, (std::vector<int>{0, 1, 2, 3, 2, 3, 2, 3}));
  // A second loop extension is ignored: the first one of the run counts.
  ScriptedHost twice;
  twice.frames = {WithLoop(Frame(), 2), WithLoop(Frame(), 5)};
  twice.Run(Options(true));
  EXPECT_EQ(twice.paints, (std::vector<int>{0, 1, 0, 1}));
}

TEST(PainterRun, EventsComeInOrder) {
  ScriptedHost host;
  host.frames = {WithLoop(Frame(), 2), Frame()};
  host.Run(Options(true));
  // Begin, then before/after around each frame, next loop between passes, end.
  EXPECT_EQ(host.events, "BbabaNbabaE");
}

TEST(PainterRun, AfterFrameHandlerCanRedirect) {
  ScriptedHost host;
  host.frames = {Frame(), Frame(), Frame(), Frame()};
  int redirects = 0;
  host.onAfterFrame = [&](RunState& s) {
    if (s.ActiveFrame == 1 && redirects++ == 0) s.ActiveFrame = 3;
  };
  host.Run(Options(false));
  EXPECT_EQ(host.paints, (std::vector<int>{0, 1, 3}));

  // Sending it back to the same frame repeats that frame; below 0 ends the pass.
  ScriptedHost again;
  again.frames = {Frame(), Frame()};
  int calls = 0;
  again.onAfterFrame = [&](RunState& s) {
    ++calls;
    if (calls == 1) s.ActiveFrame = 1;  // from frame 0 to 1: a plain step
    if (calls == 2) s.ActiveFrame = 0;  // from 1 back to 0
    if (calls == 3) s.ActiveFrame = -7;
  };
  again.Run(Options(true));
  EXPECT_EQ(again.paints, (std::vector<int>{0, 1, 0}));
}

TEST(PainterRun, ThreadedWaitsFollowTheDelays) {
  ScriptedHost host;
  FrameFacts none;  // no control extension
  host.frames = {WithLoop(Frame(1), 2), none, Frame(5000), Frame(7)};
  host.Run(Options(true));
  // The first frame shows at once (one yield); the delays of 1, none, 5000
  // and 7 become 36, 120, 60000 and 84 ms, the last one before pass two.
  EXPECT_EQ(host.sleeps, (std::vector<int32_t>{0}));
  EXPECT_EQ(host.wakeWaits, (std::vector<int32_t>{36, 120, 60000, 84, 36, 120, 60000}));
  // Each frame is rendered before its wait, the first one too.
  EXPECT_EQ(host.rendered, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3}));
  EXPECT_EQ(host.paints, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3}));
}

TEST(PainterRun, SynchronousWaitsSleepInSlicesAndServeMessages) {
  ScriptedHost host;
  host.frames = {Frame(5000), Frame(2)};
  int pumps = 0;
  host.onPump = [&] { ++pumps; };
  host.Run(Options(false));
  // First frame: a pending delay of 1 (12 ms); then 5000 capped to 1000 is
  // 12 000 ms in slices of 100.
  ASSERT_EQ(host.sleeps.size(), 1u + 120u);
  EXPECT_EQ(host.sleeps.front(), 12);
  for (size_t i = 1; i < host.sleeps.size(); ++i) EXPECT_EQ(host.sleeps[i], 100);
  EXPECT_EQ(pumps, 121);
  EXPECT_TRUE(host.wakeWaits.empty());
  EXPECT_EQ(host.paints, (std::vector<int>{0, 1}));
}

TEST(PainterRun, QuitWhileSleepingEndsTheRun) {
  ScriptedHost host;
  host.frames = {Frame(100), Frame(100), Frame(100)};
  int pumps = 0;
  host.onPump = [&] {
    if (++pumps == 3) host.terminated = true;
  };
  host.Run(Options(false));
  EXPECT_EQ(host.paints, (std::vector<int>{0}));
  EXPECT_EQ(host.sleeps.size(), 3u);
}

TEST(PainterRun, SpeedChangesTheWaits) {
  {
    ScriptedHost host;
    host.frames = {Frame(10), Frame(10), Frame(10)};
    LoopOptions o = Options(true);
    o.SpeedPercent = 200;
    host.Run(o);
    EXPECT_EQ(host.wakeWaits, (std::vector<int32_t>{60, 60}));
  }
  {
    // Speed 0 holds the animation on its frame until the painter is cancelled.
    ScriptedHost host;
    host.frames = {Frame(10), Frame(10), Frame(10)};
    LoopOptions o = Options(true);
    o.SpeedPercent = 0;
    host.Run(o);
    EXPECT_EQ(host.wakeWaits, (std::vector<int32_t>{-1}));
    EXPECT_EQ(host.paints, (std::vector<int>{0}));
  }
  {
    // A negative speed plays every frame without waiting.
    ScriptedHost host;
    host.frames = {Frame(10), Frame(10), Frame(10)};
    LoopOptions o = Options(true);
    o.SpeedPercent = -1;
    host.Run(o);
    EXPECT_TRUE(host.wakeWaits.empty());
    EXPECT_EQ(host.paints, (std::vector<int>{0, 1, 2}));
  }
}

TEST(PainterRun, SlowPaintingShortensTheNextWait) {
  ScriptedHost host;
  host.frames = {Frame(10), Frame(10), Frame(10)};
  host.paintCostMs = 40;
  host.Run(Options(true));
  EXPECT_EQ(host.wakeWaits, (std::vector<int32_t>{100, 100}));
}

TEST(PainterRun, EmptyFramesEndThePass) {
  ScriptedHost host;
  FrameFacts empty;
  empty.Empty = true;
  host.frames = {Frame(), empty, Frame()};
  host.stopAfterPaints = 3;
  host.Run(Options(true, true));
  // Frame 1 ends every pass; the loop goes on from frame 0 until stopped.
  EXPECT_EQ(host.paints, (std::vector<int>{0, 0, 0}));

  // With nothing to show, an endless loop ends instead of spinning.
  ScriptedHost nothing;
  nothing.frames = {empty, Frame()};
  nothing.Run(Options(true, true));
  EXPECT_TRUE(nothing.paints.empty());
  EXPECT_EQ(nothing.events, "BE");
}

}  // namespace
