#include "gif/gif_painter.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "gif/gif_app_extensions.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_sub_image.h"
#include "gif/painter_disposal.h"
#include "platform/clock.h"
#include "platform/dc.h"
#include "platform/exceptions.h"
#include "platform/message_pump.h"

namespace {

using painter_disposal::Surface;

TGIFSubImage* FrameOf(TGIFImage* image, int index) {
  return image->Frames->Frame(index);
}

TRect Extent(TBitmap& bitmap) {
  return Rect(0, 0, bitmap.Width(), bitmap.Height());
}

// The background of buffers when neither the image nor its global colour
// table names one: the window colour of the desktop.
constexpr TColor kWindowColor = clWhite;

// A bitmap of the painted area's size holding what the canvas shows there.
std::unique_ptr<TBitmap> CopyOfArea(TCanvas* canvas, const TRect& area) {
  auto bitmap = std::make_unique<TBitmap>(area.Width(), area.Height(), pf32bit);
  bitmap->Canvas()->CopyMode = SRCCOPY;
  bitmap->Canvas()->CopyRect(Extent(*bitmap), canvas, area);
  return bitmap;
}

}  // namespace

// The painter as seen by the run loop: frames come from the image, paint
// steps and events go to the GUI thread, time comes from the clock.
class TGIFPainter::Host final : public painter_run::Host {
 public:
  explicit Host(TGIFPainter& painter) : Painter(painter) {}

  int FrameCount() override { return Painter.Image ? Painter.Image->Frames->ItemCount() : 0; }

  painter_run::FrameFacts FactsOf(int index) override {
    painter_run::FrameFacts facts;
    TGIFSubImage* frame = FrameOf(Painter.Image, index);
    facts.Empty = frame->IsEmptyFrame();
    for (int i = 0; i < frame->ExtensionBlocks->ItemCount(); ++i) {
      TGIFExtension* extension = frame->ExtensionBlocks->Extension(i);
      if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(extension)) {
        if (!facts.HasLoopExtension) {
          facts.HasLoopExtension = true;
          facts.RepeatCount = loop->RepeatCount;
        }
      } else if (auto* control = dynamic_cast<TGIFGraphicControlExtension*>(extension)) {
        facts.Disposal = control->FrameDisposal();
      }
    }
    if (frame->ControlExtension) {
      facts.HasControl = true;
      facts.DelayCentiseconds = frame->ControlExtension->DelayCentiseconds();
    }
    return facts;
  }

  bool Terminated() override { return Painter.Terminated(); }

  void Fire(painter_run::Event event) override {
    using painter_run::Event;
    switch (event) {
      case Event::BeginAnimation:
        Painter.FireEvent(Painter.OnBeginAnimation);
        break;
      case Event::BeforeFrame:
        Painter.FireEvent(Painter.OnBeforeFrame);
        break;
      case Event::AfterFrame:
        Painter.FireEvent(Painter.OnAfterFrame);
        break;
      case Event::NextLoop:
        Painter.FireEvent(Painter.OnNextLoop);
        break;
      case Event::EndAnimation:
        Painter.FireEvent(Painter.OnEndAnimation);
        break;
    }
  }

  void PaintActiveFrame() override {
    if (Painter.Composite)
      Painter.RunInGuiThread([this] { Painter.PaintFrameBuffered(); });
    else
      Painter.RunInGuiThread([this] { Painter.PaintFrameDirect(); });
  }

  // Frames cache their rendering. Painters of one image may render the same
  // frame at the same time on their threads, so rendering ahead is
  // serialised; the GUI steps then only read finished renderings. Rendering
  // here leaves the image alone: the dithering choice was taken when the
  // painter was made, and a frame that shows in the image's palette gets it
  // from the GUI thread, where the image makes and caches it.
  void RenderAhead(int index) override {
    if (!Painter.Image) return;
    TGIFSubImage* frame = FrameOf(Painter.Image, index);
    if (!Painter.Threaded()) {
      frame->RenderedBitmap();
      return;
    }
    // Held across the wait for the GUI thread too: that thread never takes it.
    static std::mutex renderLock;
    std::lock_guard lock(renderLock);
    if (frame->FrameBitmap || frame->IsEmptyFrame()) return;
    HPALETTE imagePalette = nullptr;
    if (!Painter.DitheredOnWebPalette && frame->LocalColorMap->EntryCount == 0) {
      Painter.RunInGuiThread([&] {
        if (Painter.Image) imagePalette = Painter.Image->GetPalette();
      });
      if (Painter.Terminated()) return;
    }
    frame->RenderQuietly(Painter.DitheredOnWebPalette, imagePalette);
  }

  // The millisecond timer wraps after 49 days; the run sees it widened.
  int64_t NowMs() override {
    const uint32_t raw = timeGetTime();
    if (!TimerStarted) {
      TimerStarted = true;
      LastRaw = raw;
    }
    Elapsed += static_cast<uint32_t>(raw - LastRaw);
    LastRaw = raw;
    return Elapsed;
  }

  bool WaitForWake(int32_t ms) override {
    if (!Painter.WakeEvent) return false;
    return Painter.WakeEvent->WaitFor(ms < 0 ? INFINITE : static_cast<uint32_t>(ms)) == wrTimeout;
  }

  void Sleep(int32_t ms) override { ::Sleep(static_cast<uint32_t>(std::max(ms, 0))); }

  void PumpMessages() override {
    // A quit request stays pending for the application and ends this painter.
    if (!ProcessPendingMessages()) Painter.Terminate();
  }

 private:
  TGIFPainter& Painter;
  bool TimerStarted = false;
  uint32_t LastRaw = 0;
  int64_t Elapsed = 0;
};

TGIFPainter::TGIFPainter(TGIFImage* AImage, TCanvas* ACanvas, const TRect& ARect,
                         TPaintOptions AOptions)
    : TGIFPainter(AImage, ACanvas, ARect, AOptions, nullptr) {}

TGIFPainter::TGIFPainter(TGIFImage* AImage, TCanvas* ACanvas, const TRect& ARect,
                         TPaintOptions AOptions, TGIFPainter** AOwnerRef)
    : TThread(true) {
  FreeOnTerminate = true;
  OnTerminate = [this](TObject*) { ReleaseResources(); };
  Image = AImage;
  Canvas = ACanvas;
  PaintRect = ARect;
  Options = AOptions;
  Speed = AImage->SpeedPercent;
  DitheredOnWebPalette = AImage->UsesDitherPalette();
  OwnerRef = AOwnerRef;

  if (HasPaintOption(Options, paintThreaded) && HasPaintOption(Options, paintAnimated) &&
      Image->Frames->ItemCount() > 1 && Speed >= 0)
    WakeEvent = std::make_unique<TEvent>(/*ManualReset=*/false, /*InitialState=*/false);

  // A system colour stands for a colour of the desktop's scheme: buffers
  // need the colour itself.
  if (Image->BackdropColor != clNone)
    BackgroundColor = ColorToRGB(Image->BackdropColor);
  else if (Image->GlobalColorMap()->EntryCount > 0)
    BackgroundColor = Image->ScreenBackgroundColor();
  else
    BackgroundColor = kWindowColor;

  std::vector<uint8_t> disposals;
  for (int i = 0; i < Image->Frames->ItemCount(); ++i)
    if (TGIFGraphicControlExtension* control = FrameOf(Image, i)->ControlExtension)
      disposals.push_back(uint8_t(control->FrameDisposal()));
  const auto needs =
      painter_disposal::NeedsFor(disposals, HasPaintOption(Options, paintEraseOnLoop),
                                 HasPaintOption(Options, paintTransparent));
  if (needs.Backdrop) Backdrop = CopyOfArea(Canvas, PaintRect);
  if (needs.Composite) {
    Composite = CopyOfArea(Canvas, PaintRect);
    Scratch = std::make_unique<TBitmap>(PaintRect.Width(), PaintRect.Height(), pf32bit);
    for (TBitmap* buffer : {Composite.get(), Scratch.get()}) {
      buffer->Canvas()->CopyMode = SRCCOPY;
      buffer->Canvas()->Brush.Color = BackgroundColor;
      buffer->Canvas()->Brush.Style = bsSolid;
    }
  }
  // Last, so that a failure above leaves no dangling painter in the owner.
  if (OwnerRef) *OwnerRef = this;
}

TGIFPainter::~TGIFPainter() {
  // A threaded painter was released on the GUI thread before its thread
  // frees it; a synchronous one is released here.
  if (!Threaded()) ReleaseResources();
}

void TGIFPainter::Execute() {
  // A synchronous painter frees itself however the run ends.
  struct SelfFree {
    TGIFPainter* Painter;
    ~SelfFree() {
      if (Painter) delete Painter;
    }
  } selfFree{Threaded() ? nullptr : this};

  try {
    // The canvas belongs to the GUI thread: its handle is taken there.
    if (HasPaintOption(Options, paintCheckCanvas))
      RunInGuiThread([this] { CanvasHandle = Canvas->Handle(); });
    painter_run::LoopOptions loop;
    loop.Threaded = Threaded();
    loop.Animated = HasPaintOption(Options, paintAnimated);
    loop.Looped = HasPaintOption(Options, paintLooped);
    loop.LoopForever = HasPaintOption(Options, paintLoopForever);
    loop.SpeedPercent = Speed;
    Host host(*this);
    painter_run::RunAnimation(host, State, loop);
  } catch (const Exception& error) {
    Terminate();
    KeepError(std::current_exception(), error.Message());
  } catch (const std::exception& error) {
    // On a painter's own thread nothing may escape: it would end the program.
    if (!Threaded()) throw;
    Terminate();
    KeepError(std::current_exception(), error.what());
  }
}

void TGIFPainter::KeepError(std::exception_ptr Error, const std::string& Message) {
  PendingError = std::move(Error);
  PendingErrorMessage = Message;
  PendingErrorFrame = State.ActiveFrame;
}

// An error that ended the run is never raised again (on a painter's thread it
// would end the program, and the caller of Draw cannot act on it); it goes to
// the image's warning handler, once, on the GUI thread.
void TGIFPainter::ReportPendingError() {
  if (!PendingError || ErrorReported || !Image) return;
  ErrorReported = true;
  Image->ReportWarning(this, 1, PendingErrorMessage);
}

void TGIFPainter::Launch() {
  if (Threaded()) Resume();
}

void TGIFPainter::Cancel() {
  Terminate();
  if (!Threaded()) return;
  if (WakeEvent) WakeEvent->SetEvent();
  Priority = tpNormal;
  if (Suspended()) Resume();
}

void TGIFPainter::RunInGuiThread(const std::function<void()>& Step) {
  if (Terminated()) return;
  if (!Threaded()) {
    Step();
    return;
  }
  // A cancel may arrive while the request waits in the queue.
  Synchronize([this, &Step] {
    if (Terminated()) return;
    InGuiStepNow = true;
    struct Reset {
      bool& Flag;
      ~Reset() { Flag = false; }
    } reset{InGuiStepNow};
    Step();
  });
}

void TGIFPainter::FireEvent(const TNotifyEvent& Event) {
  if (!Event) return;
  struct Clear {
    const TNotifyEvent*& Current;
    ~Clear() { Current = nullptr; }
  } clear{CurrentEvent};
  CurrentEvent = &Event;
  RunInGuiThread([this] { (*CurrentEvent)(this); });
}

void TGIFPainter::ReleaseResources() {
  if (Image) {
    TGIFImage* image = Image;
    image->RunningPainters.LockList();
    if (OwnerRef && *OwnerRef == this) *OwnerRef = nullptr;
    image->RunningPainters.UnlockList();
    image->RunningPainters.Remove(this);
    ReportPendingError();
    Image = nullptr;
  } else if (OwnerRef && *OwnerRef == this) {
    *OwnerRef = nullptr;  // an owner variable outside any image
  }
  Composite.reset();
  Scratch.reset();
  Backdrop.reset();
  WakeEvent.reset();
}

void TGIFPainter::ForgetImage() {
  if (Image && OwnerRef == &Image->OwnPainter) OwnerRef = nullptr;
  Image = nullptr;
}

void TGIFPainter::PaintFrameDirect() {
  TGIFSubImage* frame = FrameOf(Image, State.ActiveFrame);
  frame->DrawFrame(Canvas, PaintRect, HasPaintOption(Options, paintTransparent),
                   HasPaintOption(Options, paintTiled));
  State.HasPainted = true;
}

void TGIFPainter::PaintFrameBuffered() {
  if (HasPaintOption(Options, paintCheckCanvas) && GetObjectType(CanvasHandle) != OBJ_DC) {
    Terminate();
    return;
  }
  TGIFSubImage* frame = FrameOf(Image, State.ActiveFrame);
  const bool eraseFirst = HasPaintOption(Options, paintEraseOnLoop) && State.ActiveFrame == 0;
  const auto plan = painter_disposal::PlanFor(State.CurrentDisposal, State.PreviousDisposal);

  TCanvas* surface = Composite->Canvas();
  TRect area = Extent(*Composite);
  if (plan.PaintSurface == Surface::Canvas) {
    surface = Canvas;
    area = PaintRect;
  } else if (plan.PaintSurface == Surface::Scratch) {
    surface = Scratch->Canvas();
    area = Extent(*Scratch);
  }

  if (eraseFirst) EraseFrameArea();
  if (plan.CopyCompositeToScratchFirst)
    Scratch->Canvas()->CopyRect(Extent(*Scratch), Composite->Canvas(), Extent(*Composite));
  frame->DrawFrame(surface, area, HasPaintOption(Options, paintTransparent),
                   HasPaintOption(Options, paintTiled));
  if (plan.CopyToCanvas) {
    Canvas->CopyMode = SRCCOPY;
    Canvas->CopyRect(PaintRect, surface, area);
  }
  if (plan.EraseAfter) EraseFrameArea();
  State.HasPainted = true;
}

// Restores the active frame's area of the composite to what lay under the
// image (transparent painting) or to the background colour.
void TGIFPainter::EraseFrameArea() {
  TGIFSubImage* frame = FrameOf(Image, State.ActiveFrame);
  TCanvas* target = Composite->Canvas();
  const TRect extent = Extent(*Composite);
  const int screenWidth = Image->Width();
  const int screenHeight = Image->Height();
  const int frameWidth = frame->ImageWidth();
  const int frameHeight = frame->ImageHeight();

  // Cells of the frame's size, one per tile of the logical screen.
  auto forEachCell = [&](auto&& action) {
    if (screenWidth <= 0 || screenHeight <= 0) return;
    for (int x = extent.Left + frame->ImageLeft(); x < extent.Right; x += screenWidth)
      for (int y = extent.Top + frame->ImageTop(); y < extent.Bottom; y += screenHeight)
        action(Rect(x, y, x + frameWidth, y + frameHeight));
  };

  if (HasPaintOption(Options, paintTransparent) && Backdrop) {
    TCanvas* source = Backdrop->Canvas();
    if (HasPaintOption(Options, paintTiled))
      forEachCell([&](const TRect& cell) { target->CopyRect(cell, source, cell); });
    else {
      const TRect area = frame->MapToTarget(extent);
      target->CopyRect(area, source, area);
    }
    return;
  }
  if (HasPaintOption(Options, paintTiled) && frameWidth != screenWidth &&
      frameHeight != screenHeight) {
    if (Image->BackdropColor != clNone) target->Brush.Color = ColorToRGB(Image->BackdropColor);
    forEachCell([&](const TRect& cell) { target->FillRect(cell); });
  } else {
    target->FillRect(frame->MapToTarget(extent));
  }
}
