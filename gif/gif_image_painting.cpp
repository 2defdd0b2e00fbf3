// TGIFImage's share of animation: starting painters, stopping them, and the
// animated branch of Draw. The image keeps its painters in RunningPainters,
// the one lock of the GIF code; the waits below keep the GUI thread's
// synchronisation queue running so a painter blocked in Synchronize can end.
#include <thread>

#include "gif/gif_image.h"
#include "gif/gif_painter.h"
#include "platform/thread.h"

namespace {

// Lets the other threads run; the GUI thread first serves what they queued.
// Answers whether a queued request was run.
bool ServeQueueOrYield() {
  if (InMainThread() && CheckSynchronize()) return true;
  std::this_thread::yield();
  return false;
}

// A painter whose event handler or paint step is running right now on this
// thread cannot end before that handler returns; waiting for it would hang.
bool CanWaitFor(const TGIFPainter* painter) {
  return painter->Threaded() && !painter->InGuiStep();
}

}  // namespace

TGIFPainter* TGIFImage::StartPainter(TGIFPainter** OwnerVar, TCanvas* ACanvas, const TRect& ARect,
                                     TPaintOptions AOptions) {
  if (Frames->ItemCount() == 0 || ARect.IsEmpty()) {
    if (OwnerVar) *OwnerVar = nullptr;
    return nullptr;
  }
  if (Frames->ItemCount() == 1)
    AOptions &= TPaintOptions(~(PaintFlag(paintThreaded) | PaintFlag(paintAnimated)));
  auto* painter = new TGIFPainter(this, ACanvas, ARect, AOptions, OwnerVar);
  RunningPainters.Add(painter);
  painter->OnBeginAnimation = OnBeginAnimation;
  painter->OnBeforeFrame = OnBeforeFrame;
  painter->OnAfterFrame = OnAfterFrame;
  painter->OnNextLoop = OnNextLoop;
  painter->OnEndAnimation = OnEndAnimation;
  if (painter->Threaded()) {
    painter->Priority = static_cast<TThreadPriority>(PainterPriority);
    return painter;  // still suspended: the caller launches it
  }
  const std::weak_ptr<char> alive = Lifetime;
  painter->Execute();  // the whole run; the painter frees itself
  if (alive.expired()) return nullptr;  // a handler destroyed the image
  if (OwnerVar) *OwnerVar = nullptr;
  return nullptr;
}

void TGIFImage::StopAllPainters() {
  for (;;) {
    TList* painters = RunningPainters.LockList();
    int waitFor = 0;
    for (int i = painters->Count() - 1; i >= 0; --i) {
      auto* painter = static_cast<TGIFPainter*>(painters->Items(i));
      painter->Cancel();
      if (CanWaitFor(painter)) ++waitFor;
    }
    RunningPainters.UnlockList();
    if (waitFor == 0) break;
    ServeQueueOrYield();
  }
  FreeScreenBitmap();
}

void TGIFImage::ForgetPainters() {
  TList* painters = RunningPainters.LockList();
  for (int i = 0; i < painters->Count(); ++i)
    static_cast<TGIFPainter*>(painters->Items(i))->ForgetImage();
  RunningPainters.UnlockList();
}

void TGIFImage::StopPainting() {
  RunningPainters.LockList();
  while (OwnPainter) {
    TGIFPainter* painter = OwnPainter;
    painter->Cancel();
    if (!CanWaitFor(painter)) break;
    RunningPainters.UnlockList();
    ServeQueueOrYield();
    RunningPainters.LockList();
  }
  RunningPainters.UnlockList();
  FreeScreenBitmap();
}

void TGIFImage::DrawAnimated(TCanvas* ACanvas, const TRect& ARect) {
  RunningPainters.LockList();
  struct Unlock {
    TThreadList* List;
    ~Unlock() {
      if (List) List->UnlockList();
    }
  } unlock{&RunningPainters};

  if (OwnPainter && OwnPainter->Canvas == ACanvas && OwnPainter->PaintRect == ARect) return;
  StopPainting();

  const bool direct = HasPaintOption(PaintOptions, paintDirect);
  TCanvas* target = ACanvas;
  TRect area = ARect;
  if (!direct) {
    // The painter paints into the screen bitmap, which starts as a copy of
    // what the target shows, so transparent pixels show what was under it.
    TCanvas* screen = NewScreenBitmap()->Canvas();
    area = screen->ClipRect();
    screen->CopyRect(area, ACanvas, ARect);
    target = screen;
  }
  if (Frames->ItemCount() == 1 || !HasPaintOption(PaintOptions, paintThreaded)) {
    // The whole run happens inside StartPainter, and a handler may destroy
    // the image meanwhile: the list is not held across it.
    unlock.List = nullptr;
    RunningPainters.UnlockList();
    StartPainter(&OwnPainter, target, area, PaintOptions);
    return;
  }
  TGIFPainter* painter = StartPainter(&OwnPainter, target, area, PaintOptions);
  if (!painter) return;
  painter->Launch();
  if (direct) return;
  // The painter's first steps and events run in the queue served here, and a
  // handler may destroy the image: the list is let go before, and the image
  // is not touched once it has gone.
  unlock.List = nullptr;
  RunningPainters.UnlockList();
  const std::weak_ptr<char> alive = Lifetime;
  while (!alive.expired() && OwnPainter && !OwnPainter->Terminated() && !OwnPainter->HasPainted())
    ServeQueueOrYield();
  if (alive.expired()) return;
  PaintBuffer(ACanvas, ARect);
}
