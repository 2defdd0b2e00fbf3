// TGIFPainter: plays the frames of one TGIFImage onto one rectangle of a
// canvas. It waits each frame's delay, paints the frame according to its
// disposal and that of the frame before, loops as the loop extension and the
// paint options say, and reports through five events.
//
// Threads. A threaded painter (paintThreaded) runs its loop, its waits and
// the rendering of the next frame on its own thread; every paint step and
// every event runs on the GUI thread through Synchronize while the painter's
// thread waits, so handlers and canvases are only touched by the GUI thread.
// A synchronous painter runs entirely inside the call that starts it and
// serves the caller's messages while it waits. Cancel is the only way to
// stop a painter from outside; it is called on the GUI thread, like every
// other member, because the painter releases itself there. The image's
// RunningPainters list is the one lock; whoever waits for a painter keeps
// running the GUI thread's synchronisation queue, so the GUI thread never
// blocks on a painter.
//
// Lifetime. A threaded painter frees itself on its thread once its run has
// ended and ReleaseResources (run on the GUI thread) has taken it off the
// image; a synchronous painter frees itself at the end of Execute. Callers
// never delete a painter.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "gif/gif_types.h"
#include "gif/painter_run.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/event.h"
#include "platform/thread.h"

class TGIFImage;

class TGIFPainter : public TThread {
 public:
  TGIFPainter(TGIFImage* AImage, TCanvas* ACanvas, const TRect& ARect, TPaintOptions AOptions);
  // Also records the owner's painter variable: it is set to this painter now
  // and cleared by ReleaseResources when the painter ends.
  TGIFPainter(TGIFImage* AImage, TCanvas* ACanvas, const TRect& ARect, TPaintOptions AOptions,
              TGIFPainter** AOwnerRef);
  ~TGIFPainter() override;

  // The run: from OnBeginAnimation to OnEndAnimation. Errors end the run and
  // are reported through the image's warning handler; none leaves Execute.
  void Execute() override;
  // Starts a threaded painter's thread; nothing for a synchronous one.
  void Launch();
  // Asks the painter to stop; wakes it from a delay. GUI thread.
  void Cancel();
  // Runs Step on the GUI thread (threaded) or here (synchronous); nothing
  // once the painter is terminated.
  void RunInGuiThread(const std::function<void()>& Step);
  // Calls an assigned event with this painter as sender, on the GUI thread.
  void FireEvent(const TNotifyEvent& Event);
  // The termination notification: takes the painter off its image, clears
  // the owner's variable and frees the buffers. GUI thread.
  void ReleaseResources();
  // The image is going away while this painter still exists (it is ending
  // inside one of its own GUI steps): drop every reference into the image.
  // Called under the lock of the image's RunningPainters.
  void ForgetImage();

  bool Threaded() const { return HasPaintOption(Options, paintThreaded); }
  // True while one of this painter's paint steps or event handlers runs on
  // the GUI thread. Read on the GUI thread only.
  bool InGuiStep() const { return InGuiStepNow; }

  // Read by the events' handlers (GUI thread); OnAfterFrame may move
  // ActiveFrame to choose the next frame.
  int32_t ActiveFrame() const { return State.ActiveFrame; }
  void SetActiveFrame(int32_t Value) { State.ActiveFrame = Value; }
  TFrameDisposal CurrentDisposal() const { return TFrameDisposal(State.CurrentDisposal); }
  TFrameDisposal PreviousDisposal() const { return TFrameDisposal(State.PreviousDisposal); }
  bool HasPainted() const { return State.HasPainted; }

  // The image played; null once the painter has ended or the image is gone.
  TGIFImage* Image = nullptr;
  TCanvas* Canvas = nullptr;
  TRect PaintRect;
  TPaintOptions Options = 0;
  int32_t Speed = 100;
  // The image's UsesDitherPalette when the painter was made: frames rendered
  // ahead on the painter's thread follow it.
  bool DitheredOnWebPalette = false;
  // The picture between frames, its work copy, and what lay under PaintRect
  // when the painter was made. Exist only when some frame disposes to the
  // background or to the previous picture (or erase-on-loop is set).
  std::unique_ptr<TBitmap> Composite;
  std::unique_ptr<TBitmap> Scratch;
  std::unique_ptr<TBitmap> Backdrop;
  HDC CanvasHandle = nullptr;
  TGIFPainter** OwnerRef = nullptr;
  // Ends a threaded painter's delay early; set only by Cancel.
  std::unique_ptr<TEvent> WakeEvent;
  // The error that ended the run (a copy of the same class and message), and
  // the frame that was active when it was raised.
  std::exception_ptr PendingError;
  std::string PendingErrorMessage;
  int32_t PendingErrorFrame = -1;
  const TNotifyEvent* CurrentEvent = nullptr;

  TNotifyEvent OnBeginAnimation;
  TNotifyEvent OnBeforeFrame;
  TNotifyEvent OnAfterFrame;
  TNotifyEvent OnNextLoop;
  TNotifyEvent OnEndAnimation;

 private:
  class Host;
  friend class Host;

  void PaintFrameDirect();
  void PaintFrameBuffered();
  void EraseFrameArea();
  void KeepError(std::exception_ptr Error, const std::string& Message);
  void ReportPendingError();

  painter_run::RunState State;
  TColor BackgroundColor = 0;
  bool ErrorReported = false;
  bool InGuiStepNow = false;
};
