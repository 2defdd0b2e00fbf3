// The painter on real images and bitmaps: waits through a virtual clock,
// disposal on the target's pixels, loops, threads and Draw. Threaded tests
// play the GUI thread themselves by running the synchronisation queue.
#include "gif/gif_painter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "gif/gif_app_extensions.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_sub_image.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/gif_exception.h"
#include "platform/message_pump.h"
#include "platform/thread.h"

namespace {

// Installs a manual clock for one test. With `holdWaits`, a painter's timed
// waits block until it is cancelled, so it parks on its frame and the test
// can act while it runs; otherwise waits and sleeps pass at once.
class TestClock : public ManualClock {
 public:
  // With holdWaits false the clock advances by itself, so every wait and sleep returns at once and
  // is only recorded. Auto-advance is set before SetClock makes this clock the current one, so no
  // painter can see it half set up.
  explicit TestClock(bool holdWaits = false) {
    SetAutoAdvance(!holdWaits);
    SetClock(this);
  }
  // Uninstalls the clock, so nothing keeps using it after this object is gone. Each test and each
  // case builds its own TestClock, which gives it fresh records and marks.
  ~TestClock() override { SetClock(nullptr); }

  // Called at each frame: where its waits end in the records.
  void Mark() { marks_.push_back(Records().size()); }

  // The waited and slept time before each frame after the first.
  std::vector<uint32_t> WaitsBeforeFrames() {
    // Takes one snapshot of the records and sums the waited milliseconds between each pair of
    // consecutive marks. Example: marks {0, 2, 3, 3} over records of 10, 26 and 120 ms give {36,
    // 120}. The interval from 3 to 3 holds no record, so it adds no entry.
    const std::vector<Record> records = Records();
    std::vector<uint32_t> sums;
    for (size_t i = 1; i < marks_.size(); ++i) {
      uint32_t sum = 0;
      for (size_t r = marks_[i - 1]; r < marks_[i]; ++r) sum += records[r].ms;
      // Frames reached with no wait before them leave no entry, so the expected lists hold only
      // the frames that were waited for. A run with no waits at all, such as one at negative
      // speed, returns an empty list.
      if (marks_[i] > marks_[i - 1]) sums.push_back(sum);
    }
    return sums;
  }

 private:
  // Each value is a count of records at the moment of a mark, and so an index into the record
  // list.
  std::vector<size_t> marks_;
};

// kGrey is used only for the surfaces and never as a frame colour, so grey read back from a pixel
// means the painter left that pixel as it was, or restored it. kBlue is also entry 1 of every
// frame's table and the default backdrop.
constexpr TColor kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                 kWhite = RGB(255, 255, 255), kGrey = RGB(128, 128, 128),
                 kYellow = RGB(255, 255, 0);

// One solid frame; chain the setters: Frame().Delay(5).Disposal(2).
struct FrameSpec {
  // The defaults make a red frame covering the whole 4 x 4 screen.
  TColor color = kRed;
  int left = 0, top = 0, width = 4, height = 4;
  std::optional<uint16_t> delay;  // none: no control extension
  // Disposal 1 is the default that MakeImage treats as needing no control extension.
  uint8_t disposal = 1;
  std::optional<uint16_t> loopCount;  // none: no loop extension
  bool transparent = false;           // every pixel of the frame is transparent

  // Each setter returns the spec itself so calls can be chained.
  FrameSpec& Color(TColor c) {
    color = c;
    return *this;
  }
  FrameSpec& Bounds(int l, int t, int w, int h) {
    left = l, top = t, width = w, height = h;
    return *this;
  }
  FrameSpec& Delay(uint16_t d) {
    delay = d;
    return *this;
  }
  FrameSpec& Disposal(uint8_t d) {
    disposal = d;
    return *this;
  }
  FrameSpec& Transparent() {
    transparent = true;
    return *this;
  }
  FrameSpec& Loop(uint16_t count) {
    loopCount = count;
    return *this;
  }
};

// Returns a fresh spec with the defaults, to start a chain of setters.
FrameSpec Frame() {
  return FrameSpec();
}

// An image of solid frames on a 4 x 4 logical screen.
std::unique_ptr<TGIFImage> MakeImage(const std::vector<FrameSpec>& specs) {
  // Each frame gets a two-entry local table: its spec colour at index 0 and kBlue at index 1. The
  // frame is handed to the image by AddFrame, and the test never deletes it.
  auto image = std::make_unique<TGIFImage>();
  for (const FrameSpec& spec : specs) {
    auto* frame = new TGIFSubImage(image.get());
    frame->LocalColorMap->AppendColor(spec.color);
    frame->LocalColorMap->AppendColor(kBlue);
    frame->SetFrameBounds(spec.left, spec.top, spec.width, spec.height);
    // The loop extension goes into the frame's extension list before any control extension.
    if (spec.loopCount) {
      auto* loop = new TGIFAppExtNSLoop(frame);
      loop->RepeatCount = *spec.loopCount;
      frame->ExtensionBlocks->Append(loop);
    }
    // A frame with no delay, disposal 1 and no transparency gets no control extension at all. The
    // undelayed middle frame in the wait test relies on this.
    if (spec.delay || spec.disposal != 1 || spec.transparent) {
      auto* control = new TGIFGraphicControlExtension(frame);
      // A frame given only a disposal or only transparency gets a delay of 0.
      control->SetDelayCentiseconds(spec.delay.value_or(0));
      control->SetFrameDisposal(spec.disposal);
      if (spec.transparent) {
        // Index 0 holds the spec colour, so every pixel drawn in that colour becomes transparent.
        control->SetTransparentIndex(0);
        control->SetTransparentFlag(true);
      }
      frame->ExtensionBlocks->Append(control);
    }
    image->AddFrame(frame);
  }
  // The logical screen is set to 4 x 4 after the frames have been added, whatever their bounds.
  image->SetWidth(4);
  image->SetHeight(4);
  return image;
}

// Returns a 4 x 4 32-bit bitmap filled with one colour, so tests can read back single pixels to
// see what the painter left.
std::unique_ptr<TBitmap> Surface(TColor color) {
  auto bitmap = std::make_unique<TBitmap>(4, 4, pf32bit);
  bitmap->Canvas()->Brush.Color = color;
  bitmap->Canvas()->FillRect(Rect(0, 0, 4, 4));
  return bitmap;
}

const TRect kFull = Rect(0, 0, 4, 4);

// ORs together the flag of each option. An empty list gives 0, meaning no options.
TPaintOptions Options(std::initializer_list<TPaintOption> options) {
  TPaintOptions set = 0;
  for (TPaintOption o : options) set |= PaintFlag(o);
  return set;
}

// Runs the GUI thread's queue until `done` holds.
template <class Done>
void ServeUntil(Done done) {
  // CheckSynchronize runs work queued for the GUI thread. When nothing is queued the loop yields
  // so painter threads can move on. It spins forever if done never becomes true.
  while (!done())
    if (!CheckSynchronize()) std::this_thread::yield();
}

// Starts a painter the way Draw does and runs it to its end.
void Play(TGIFImage& image, TCanvas* canvas, TPaintOptions options) {
  // The painter's owner slot. The test treats its return to null as the sign that the painter has
  // released. If StartPainter returns no painter and the slot stays null, ServeUntil returns at
  // once.
  TGIFPainter* owner = nullptr;
  TGIFPainter* painter = image.StartPainter(&owner, canvas, kFull, options);
  // A synchronous painter can finish inside Launch; the predicate below is checked afterwards, so
  // Play works in both modes.
  if (painter) painter->Launch();
  ServeUntil([&] { return owner == nullptr; });
}

TEST(GIFPainter, WaitsComeFromFrameDelaysAndSpeed) {
  struct Case {
    const char* name;
    bool threaded;
    int speed;
    std::vector<uint32_t> waits;  // before each frame after the first
  };
  // The frame delays are 1, none, 5000 and 7 centiseconds. The synchronous case differs from the
  // threaded one only in its last wait. At speed 200 every wait is halved: 36 becomes 18 and 60000
  // becomes 30000.
  const Case cases[] = {
      {"threaded", true, 100, {36, 120, 60000}},
      {"synchronous caps 5000 at 1000", false, 100, {36, 120, 12000}},
      {"twice as fast", true, 200, {18, 60, 30000}},
      {"negative speed waits nothing", true, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestClock clock;
    auto image = MakeImage({Frame().Delay(1), Frame(), Frame().Delay(5000), Frame().Delay(7)});
    image->SpeedPercent = c.speed;
    // The first frame's mark opens the first interval, so waits are counted only from the second
    // frame on.
    image->OnBeforeFrame = [&](TObject*) { clock.Mark(); };
    auto canvas = Surface(kGrey);
    TPaintOptions options = Options({paintAnimated, paintLooped});
    if (c.threaded) options |= PaintFlag(paintThreaded);
    Play(*image, canvas->Canvas(), options);
    EXPECT_EQ(clock.WaitsBeforeFrames(), c.waits);
  }
}

TEST(GIFPainter, SpeedZeroHoldsTheFrameUntilCancelled) {
  TestClock clock;
  auto image = MakeImage({Frame().Delay(5), Frame().Delay(5)});
  // Speed 0 makes the painter wait with no time-out, even though this clock lets timed waits pass
  // at once.
  image->SpeedPercent = 0;
  int painted = 0;
  image->OnAfterFrame = [&](TObject*) { ++painted; };
  auto canvas = Surface(kGrey);
  TGIFPainter* owner = nullptr;
  image
      ->StartPainter(&owner, canvas->Canvas(), kFull,
                     Options({paintThreaded, paintAnimated, paintLooped}))
      ->Launch();
  // Waits for the first frame, then for the painter to block on its untimed wait, before
  // cancelling. Cancelling earlier could stop it before that wait is reached.
  ServeUntil([&] { return painted == 1; });
  clock.WaitUntilSomeoneWaits();  // the wait for the next frame, without time-out
  owner->Cancel();
  ServeUntil([&] { return owner == nullptr; });
  // Only one frame was shown, so cancelling ended the held wait without moving to the next frame.
  EXPECT_EQ(painted, 1);
}

TEST(GIFPainter, DisposalOnTheTargetPixels) {
  struct Case {
    const char* name;
    std::vector<FrameSpec> frames;
    bool transparent;
    // Expected colours at (0,0), (2,2), (3,3), (3,0) after the last frame.
    TColor at00, at22, at33, at30;
    // Disposal to background fills with this colour unless the case sets another.
    TColor backdrop = kBlue;
  };
  // A red frame over the whole screen lies under every later frame, so restored areas read back as
  // red.
  const FrameSpec base = Frame().Color(kRed).Delay(1);
  // Frame 1 is green at (0,0)-(2,2), and the last frame only touches (3,3) or (3,0). So (0,0)
  // shows how frame 1 was disposed. In the 'to previous after to background' case the yellow frame
  // at (2,2) is restored to red, while the top-left keeps the blue it got from background
  // disposal. Disposal 5 keeps green, and the last frame's own disposal 2 has no effect because no
  // frame follows it.
  const Case cases[] = {
      {"to background fills with the background colour",
       {base, Frame().Color(kGreen).Bounds(0, 0, 2, 2).Delay(1).Disposal(2),
        Frame().Color(kWhite).Bounds(3, 3, 1, 1).Delay(1)},
       false,
       kBlue,
       kRed,
       kWhite,
       kRed},
      {"to background fills with the colour a system colour stands for",
       {base, Frame().Color(kGreen).Bounds(0, 0, 2, 2).Delay(1).Disposal(2),
        Frame().Color(kWhite).Bounds(3, 3, 1, 1).Delay(1)},
       false,
       ColorToRGB(clBtnFace),
       kRed,
       kWhite,
       kRed,
       clBtnFace},
      {"to background restores what lay under a transparent image",
       {base, Frame().Color(kGreen).Bounds(0, 0, 2, 2).Delay(1).Disposal(2),
        Frame().Color(kWhite).Bounds(3, 3, 1, 1).Delay(1)},
       true,
       kGrey,
       kRed,
       kWhite,
       kRed},
      {"to previous restores the picture before the frame",
       {base, Frame().Color(kGreen).Bounds(0, 0, 2, 2).Delay(1).Disposal(3),
        Frame().Color(kWhite).Bounds(3, 3, 1, 1).Delay(1)},
       false,
       kRed,
       kRed,
       kWhite,
       kRed},
      {"to previous after to background",
       {base, Frame().Color(kGreen).Bounds(0, 0, 2, 2).Delay(1).Disposal(2),
        Frame().Color(kYellow).Bounds(2, 2, 2, 2).Delay(1).Disposal(3),
        Frame().Color(kWhite).Bounds(3, 0, 1, 1).Delay(1)},
       false,
       kBlue,
       kRed,
       kRed,
       kWhite},
      {"values 4 to 7 keep the frame",
       {base, Frame().Color(kGreen).Bounds(0, 0, 2, 2).Delay(1).Disposal(5),
        Frame().Color(kWhite).Bounds(3, 3, 1, 1).Delay(1).Disposal(2)},
       false,
       kGreen,
       kRed,
       kWhite,
       kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestClock clock;
    auto image = MakeImage(c.frames);
    image->BackdropColor = c.backdrop;
    auto canvas = Surface(kGrey);
    // The frame before the last one is seen while it is on screen.
    std::vector<TColor> seen;
    // Records pixel (0,0) after each frame, so seen[1] proves frame 1 was on screen green before
    // it was disposed.
    image->OnAfterFrame = [&](TObject*) { seen.push_back(canvas->Canvas()->Pixel(0, 0)); };
    // Neither looped nor threaded, so the run is one synchronous pass.
    TPaintOptions options = Options({paintAnimated});
    if (c.transparent) options |= PaintFlag(paintTransparent);
    Play(*image, canvas->Canvas(), options);
    ASSERT_EQ(seen.size(), c.frames.size());
    EXPECT_EQ(seen[1], kGreen);
    TCanvas* result = canvas->Canvas();
    EXPECT_EQ(result->Pixel(0, 0), c.at00);
    EXPECT_EQ(result->Pixel(2, 2), c.at22);
    EXPECT_EQ(result->Pixel(3, 3), c.at33);
    EXPECT_EQ(result->Pixel(3, 0), c.at30);
  }
}

TEST(GIFPainter, TransparentPixelsShowWhatIsUnderThemWhenAsked) {
  for (bool transparent : {true, false}) {
    SCOPED_TRACE(transparent ? "transparent" : "opaque");
    TestClock clock;
    auto image = MakeImage({Frame().Color(kRed).Delay(1),
                            Frame().Color(kGreen).Bounds(0, 0, 2, 2).Delay(1).Transparent()});
    auto canvas = Surface(kGrey);
    TPaintOptions options = Options({paintThreaded, paintAnimated});
    if (transparent) options |= PaintFlag(paintTransparent);
    Play(*image, canvas->Canvas(), options);
    // Frame 1 is green with every pixel transparent. With paintTransparent its pixels show frame
    // 0's red beneath; without it, even the transparent index is painted green.
    EXPECT_EQ(canvas->Canvas()->Pixel(0, 0), transparent ? kRed : kGreen);
  }
}

TEST(GIFPainter, EraseOnLoopClearsTheFirstFrameAreaEachPass) {
  for (bool erase : {true, false}) {
    SCOPED_TRACE(erase ? "erase on loop" : "no erase");
    TestClock clock;
    // Frame 0 covers the whole screen and is fully transparent, so it shows grey. Its loop count
    // of 2 gives two passes, four frames in all.
    auto image = MakeImage({Frame().Color(kRed).Delay(1).Loop(2).Transparent(),
                            Frame().Color(kGreen).Bounds(0, 0, 2, 2).Delay(1)});
    auto canvas = Surface(kGrey);
    std::vector<TColor> seen;  // (0,0) after each frame
    image->OnAfterFrame = [&](TObject*) { seen.push_back(canvas->Canvas()->Pixel(0, 0)); };
    TPaintOptions options = Options({paintThreaded, paintAnimated, paintLooped, paintTransparent});
    if (erase) options |= PaintFlag(paintEraseOnLoop);
    Play(*image, canvas->Canvas(), options);
    // The second pass starts with the transparent frame 0: erasing its area
    // first brings back what lay under the image.
    EXPECT_EQ(seen, (std::vector<TColor>{kGrey, kGreen, erase ? kGrey : kGreen, kGreen}));
  }
}

// Loop(0) is run only once here when synchronous. The endless-loop test runs Loop(0) threaded
// until cancelled.
TEST(GIFPainter, LoopsFollowTheLoopExtension) {
  struct Case {
    const char* name;
    std::vector<FrameSpec> frames;
    bool threaded;
    std::vector<int> shown;  // frames in the order shown
  };
  const Case cases[] = {
      {"count 3: three passes", {Frame().Loop(3), Frame()}, true, {0, 1, 0, 1, 0, 1}},
      {"count 0 synchronous: once", {Frame().Loop(0), Frame()}, false, {0, 1}},
      {"no loop extension: once", {Frame(), Frame()}, true, {0, 1}},
      {"later passes start at the loop extension",
       {Frame(), Frame(), Frame().Loop(2), Frame()},
       true,
       {0, 1, 2, 3, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestClock clock;
    auto image = MakeImage(c.frames);
    std::vector<int> shown;
    image->OnBeforeFrame = [&](TObject* sender) {
      // Handlers receive the painter as the sender, which is how they read and change its active
      // frame.
      shown.push_back(static_cast<TGIFPainter*>(sender)->ActiveFrame());
    };
    auto canvas = Surface(kGrey);
    TPaintOptions options = Options({paintAnimated, paintLooped});
    if (c.threaded) options |= PaintFlag(paintThreaded);
    Play(*image, canvas->Canvas(), options);
    EXPECT_EQ(shown, c.shown);
  }
}

TEST(GIFPainter, EndlessLoopRunsUntilCancelledAndHandlersCanRedirect) {
  TestClock clock;
  auto image = MakeImage({Frame().Loop(0), Frame(), Frame()});
  std::vector<int> shown;
  TGIFPainter* owner = nullptr;
  image->OnAfterFrame = [&](TObject* sender) {
    auto* painter = static_cast<TGIFPainter*>(sender);
    shown.push_back(painter->ActiveFrame());
    // Moving to frame 2 after frame 0 skips frame 1. After frame 2 the endless loop goes back to
    // frame 0.
    if (painter->ActiveFrame() == 0) painter->SetActiveFrame(2);  // skip frame 1
    // Cancelling from inside the handler at the seventh frame means no eighth frame is ever
    // recorded.
    if (shown.size() == 7) painter->Cancel();
  };
  auto canvas = Surface(kGrey);
  image
      ->StartPainter(&owner, canvas->Canvas(), kFull,
                     Options({paintThreaded, paintAnimated, paintLooped}))
      ->Launch();
  ServeUntil([&] { return owner == nullptr; });
  EXPECT_EQ(shown, (std::vector<int>{0, 2, 0, 2, 0, 2, 0}));
}

// Starts threaded painters that park on their first frame.
struct ParkedPainters {
  // Every painter gets its own canvas and shares the image's OnAfterFrame, so painted counts first
  // frames over all painters. The handler captures this, so the object must stay where it was
  // built. It is always used as a local.
  explicit ParkedPainters(TGIFImage& image, int count) : owners(count, nullptr) {
    image.OnAfterFrame = [this](TObject*) { ++painted; };
    for (int i = 0; i < count; ++i) {
      canvases.push_back(Surface(kGrey));
      image
          .StartPainter(&owners[i], canvases.back()->Canvas(), kFull,
                        Options({paintThreaded, paintAnimated, paintLooped}))
          ->Launch();
    }
    ServeUntil([&] { return painted == count; });
  }
  // True once every painter has cleared its owner slot.
  bool AllReleased() const {
    for (TGIFPainter* owner : owners)
      if (owner) return false;
    return true;
  }
  std::vector<TGIFPainter*> owners;
  std::vector<std::unique_ptr<TBitmap>> canvases;
  int painted = 0;
};

TEST(GIFPainterThreads, CancelInALongDelayEndsAtOnce) {
  // The first frame is painted and the painter then blocks in its 5000-centisecond delay. Only
  // Cancel ends that wait.
  TestClock clock(/*holdWaits=*/true);  // every delay lasts until woken
  auto image = MakeImage({Frame().Delay(5000), Frame().Delay(5000)});
  ParkedPainters parked(*image, 1);
  parked.owners[0]->Cancel();
  ServeUntil([&] { return parked.AllReleased(); });
  // The second frame never appeared, so Cancel cut the delay short instead of letting it run out.
  EXPECT_EQ(parked.painted, 1);
}

TEST(GIFPainterThreads, StopAllPaintersReturnsWhenAllHaveReleased) {
  TestClock clock(/*holdWaits=*/true);
  auto image = MakeImage({Frame().Delay(5), Frame().Delay(5)});
  ParkedPainters parked(*image, 3);
  // No queue is served after this call, so StopAllPainters itself has to wait until every painter
  // has released.
  image->StopAllPainters();
  EXPECT_TRUE(parked.AllReleased());
  EXPECT_EQ(image->RunningPainters.LockList()->Count(), 0);
  // LockList must be paired with UnlockList, or later users of the list would block.
  image->RunningPainters.UnlockList();
}

TEST(GIFPainterThreads, DestroyingAnImageWhilePaintersRunIsSafe) {
  TestClock clock(/*holdWaits=*/true);
  auto image = MakeImage({Frame().Delay(5), Frame().Delay(5)});
  ParkedPainters parked(*image, 2);
  // Destroys the image while both painters are parked in held waits. On return every owner slot
  // has to be cleared already.
  image.reset();
  EXPECT_TRUE(parked.AllReleased());
}

TEST(GIFPainterThreads, AHandlerMayDestroyTheImage) {
  TestClock clock;
  auto image = MakeImage({Frame(), Frame(), Frame()});
  TGIFPainter* owner = nullptr;
  int calls = 0;
  image->OnAfterFrame = [&](TObject*) {
    // The second frame event destroys the image from inside the painter's own step.
    if (++calls == 2) image.reset();  // from inside the painter's own step
  };
  auto canvas = Surface(kGrey);
  image
      ->StartPainter(&owner, canvas->Canvas(), kFull,
                     Options({paintThreaded, paintAnimated, paintLooped}))
      ->Launch();
  ServeUntil([&] { return image == nullptr; });
  // Exactly two events ran, so no frame event arrived after the image was gone.
  EXPECT_EQ(calls, 2);
  // The painter's thread ends on its own; its last GUI step (release) finds
  // no image. Serve the queue until nothing more arrives.
  for (int i = 0; i < 1000; ++i)
    if (!CheckSynchronize()) std::this_thread::yield();
}

TEST(GIFPainterDraw, AHandlerMayDestroyTheImageInsideDraw) {
  // Synchronous: the whole run is inside Draw. Threaded: Draw serves the
  // queue until the first frame is shown, and the first event runs there.
  for (bool threaded : {false, true}) {
    SCOPED_TRACE(threaded ? "threaded" : "synchronous");
    TestClock clock;
    auto image = MakeImage({Frame(), Frame(), Frame()});
    image->PaintOptions = Options({paintAnimated, paintLooped});
    int calls = 0;
    if (threaded) {
      image->PaintOptions |= PaintFlag(paintThreaded);
      image->OnBeginAnimation = [&](TObject*) {
        ++calls;
        image.reset();
      };
    } else {
      image->OnAfterFrame = [&](TObject*) {
        if (++calls == 2) image.reset();
      };
    }
    auto canvas = Surface(kGrey);
    // Draw is called through a raw pointer because a handler resets the unique_ptr while Draw is
    // still running.
    TGIFImage* raw = image.get();
    raw->Draw(canvas->Canvas(), kFull);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(calls, threaded ? 1 : 2);
    // A threaded painter ends on its own; serve its last steps.
    for (int i = 0; threaded && i < 1000; ++i)
      if (!CheckSynchronize()) std::this_thread::yield();
  }
}

TEST(GIFPainterThreads, RenderingAheadLeavesTheImageToTheGuiThread) {
  TestClock clock;
  // Frames without a local table take their palette from the image.
  auto image = MakeImage({Frame().Delay(1), Frame().Delay(1), Frame().Delay(1), Frame().Delay(1)});
  // Both colours go into the global table. Emptying the local tables below makes every frame take
  // its palette from the image, which the GUI thread reads at the same time.
  image->GlobalColorMap()->AppendColor(kRed);
  image->GlobalColorMap()->AppendColor(kBlue);
  for (int i = 0; i < image->Frames->ItemCount(); ++i) image->Frames->Frame(i)->LocalColorMap->EmptyMap();
  std::atomic<int> offThread{0};
  image->OnProgress = [&](TObject*, TProgressStage, uint8_t, bool, const TRect&, const std::string&) {
    if (!InMainThread()) ++offThread;
  };
  image->OnChange = [&](TObject*) {
    if (!InMainThread()) ++offThread;
  };
  int shown = 0;
  image->OnAfterFrame = [&](TObject*) { ++shown; };
  std::vector<std::string> warnings;
  image->WarningHandler = [&](TObject*, int, const std::string& message) { warnings.push_back(message); };
  auto canvas = Surface(kGrey);
  TGIFPainter* owner = nullptr;
  image->StartPainter(&owner, canvas->Canvas(), kFull, Options({paintThreaded, paintAnimated}))->Launch();
  // The GUI thread asks for the image's palette while the painter renders.
  while (owner != nullptr) {
    image->GetPalette();
    if (!CheckSynchronize()) std::this_thread::yield();
  }
  EXPECT_EQ(shown, 4);
  // Every progress and change event was raised on the main thread. Any off-thread event would
  // raise this count.
  EXPECT_EQ(offThread.load(), 0);
  EXPECT_EQ(warnings, std::vector<std::string>{});
}

TEST(GIFPainterThreads, ErrorsEndTheRunAndReachTheWarningHandler) {
  for (bool threaded : {true, false}) {
    SCOPED_TRACE(threaded ? "threaded" : "synchronous");
    TestClock clock;
    auto image = MakeImage({Frame(), Frame(), Frame()});
    std::vector<std::string> warnings;
    image->WarningHandler = [&](TObject* sender, int severity, const std::string& message) {
      EXPECT_NE(dynamic_cast<TGIFPainter*>(sender), nullptr);
      EXPECT_EQ(severity, 1);
      warnings.push_back(message);
    };
    int shown = 0;
    bool ended = false;
    image->OnBeforeFrame = [&](TObject*) {
      // Throws on the second frame, in both threaded and synchronous runs.
      if (++shown == 2) throw GIFException("Frame went missing");
    };
    image->OnEndAnimation = [&](TObject*) { ended = true; };
    auto canvas = Surface(kGrey);
    TPaintOptions options = Options({paintAnimated, paintLooped});
    if (threaded) options |= PaintFlag(paintThreaded);
    Play(*image, canvas->Canvas(), options);
    EXPECT_EQ(shown, 2);
    // The error ends the run without OnEndAnimation. The handler receives the painter as the
    // sender, with severity 1 and the exception's text.
    EXPECT_FALSE(ended);
    EXPECT_EQ(warnings, std::vector<std::string>{"Frame went missing"});
  }
}

// With only one frame, Draw paints at once: no painter is kept or listed, and no animation begins.
TEST(GIFPainterDraw, ASingleFrameIsDrawnDirectly) {
  auto image = MakeImage({Frame().Color(kGreen)});
  auto canvas = Surface(kGrey);
  int begun = 0;
  image->OnBeginAnimation = [&](TObject*) { ++begun; };
  image->Draw(canvas->Canvas(), kFull);
  EXPECT_EQ(image->OwnPainter, nullptr);
  EXPECT_EQ(image->RunningPainters.LockList()->Count(), 0);
  image->RunningPainters.UnlockList();
  EXPECT_EQ(begun, 0);
  EXPECT_EQ(canvas->Canvas()->Pixel(1, 1), kGreen);
}

TEST(GIFPainterDraw, SecondDrawOnTheSameRectangleKeepsThePainter) {
  TestClock clock(/*holdWaits=*/true);
  auto image = MakeImage({Frame().Color(kGreen).Delay(5), Frame().Delay(5)});
  // paintDirect is added to the image's default options for these Draws.
  image->PaintOptions |= PaintFlag(paintDirect);
  int begun = 0;
  image->OnBeginAnimation = [&](TObject*) { ++begun; };
  auto canvas = std::make_unique<TBitmap>(8, 8, pf32bit);
  const TRect first = Rect(0, 0, 4, 4), second = Rect(4, 4, 8, 8);

  image->Draw(canvas->Canvas(), first);
  ServeUntil([&] { return begun == 1; });
  ASSERT_NE(image->OwnPainter, nullptr);
  // Marks the running painter: a new one would copy the image's empty event.
  image->OwnPainter->OnNextLoop = [](TObject*) {};
  image->Draw(canvas->Canvas(), first);
  ASSERT_NE(image->OwnPainter, nullptr);
  EXPECT_TRUE(image->OwnPainter->OnNextLoop);
  EXPECT_EQ(image->OwnPainter->PaintRect, first);
  // A Draw on another rectangle starts a new painter: OnBeginAnimation fires again, and the new
  // painter has the empty event and the new rectangle.
  image->Draw(canvas->Canvas(), second);
  ServeUntil([&] { return begun == 2; });
  ASSERT_NE(image->OwnPainter, nullptr);
  EXPECT_FALSE(image->OwnPainter->OnNextLoop);
  EXPECT_EQ(image->OwnPainter->PaintRect, second);
  image->StopPainting();
  EXPECT_EQ(image->OwnPainter, nullptr);
}

TEST(GIFPainterDraw, BufferedDrawShowsTheFirstFrameBeforeReturning) {
  TestClock clock(/*holdWaits=*/true);
  auto image = MakeImage({Frame().Color(kGreen).Delay(5), Frame().Color(kRed).Delay(5)});
  auto canvas = Surface(kGrey);
  // Frame 1 is held by the clock, so green can only come from the first frame, painted before Draw
  // returned.
  image->Draw(canvas->Canvas(), kFull);
  EXPECT_EQ(canvas->Canvas()->Pixel(2, 2), kGreen);
  // Destroys the image, and so stops its painter, while the canvas still exists. Locals are
  // destroyed in reverse order, which would free the canvas first.
  image.reset();
}

TEST(GIFPainter, QuitRequestEndsASynchronousPainterAndStaysPending) {
  TestClock clock;
  auto image = MakeImage({Frame().Delay(50), Frame().Delay(50), Frame().Delay(50)});
  int shown = 0;
  image->OnAfterFrame = [&](TObject*) {
    // Posts a quit request with exit code 3 after the first frame. The synchronous painter then
    // stops before its second frame.
    if (++shown == 1) PostQuitMessage(3);
  };
  auto canvas = Surface(kGrey);
  Play(*image, canvas->Canvas(), Options({paintAnimated, paintLooped}));
  EXPECT_EQ(shown, 1);
  int code = 0;
  EXPECT_TRUE(QuitRequested(&code));
  EXPECT_EQ(code, 3);
  // Clears the pending request so it cannot end painters in later tests.
  ClearQuitRequest();
}

TEST(GIFPainter, CheckCanvasStopsBufferedPaintingOnABitmap) {
  for (bool buffered : {true, false}) {
    SCOPED_TRACE(buffered ? "buffered" : "direct");
    TestClock clock;
    // The buffered case differs only in frame 0's disposal 2. With paintCheckCanvas on a bitmap
    // canvas that run paints no frame, while the other paints both.
    auto image = MakeImage({Frame().Delay(1).Disposal(uint8_t(buffered ? 2 : 1)), Frame()});
    int painted = 0;
    image->OnAfterFrame = [&](TObject*) { ++painted; };
    auto canvas = Surface(kGrey);
    Play(*image, canvas->Canvas(), Options({paintThreaded, paintAnimated, paintCheckCanvas}));
    EXPECT_EQ(painted, buffered ? 0 : 2);
  }
}

}  // namespace
