// "Convert to GIF": the sequence capture into the frame list, then the build.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include "app/bitmap_image.h"
#include "app/form1.h"
#include "app/form1_hosts.h"
#include "app/progress.h"
#include "capture/sequence_capture.h"
#include "platform/bitmap.h"

namespace {

// The capture's view of the window.
class TWindowCapture : public TCaptureWindow, public TFormProgress {
 public:
  explicit TWindowCapture(TForm1& form) : TFormProgress(form) {}

  int32_t Latency() override { return form_.Latency(); }
  int32_t StartPos() override { return form_.startpos; }
  int32_t EndPos() override { return form_.endpos; }
  void ShowMessage(const std::string& text) override {
    Dialogs().ShowMessage(&form_, QString::fromStdString(text));
  }
  void EnableStep2Buttons() override {
    for (QPushButton* button : {form_.Button9, form_.Button7, form_.Button10, form_.suiButton2, form_.suiButton3})
      button->setEnabled(true);
  }
  void ClearFrameList() override { form_.ClearFrames(); }
  void SetReferenceFrame(const TBitmap& frame) override { form_.SetImage3(frame); }
  void AddFrameItem(const TCapturedFrame& captured, const TBitmap& frame) override {
    TBitmap thumbnail;
    MakeThumbnail(frame, thumbnail);
    TFrameEntry entry;
    entry.file_name = captured.file_name;
    entry.source_time = captured.source_ms / 1000.0;
    entry.caption = captured.caption;
    form_.AppendFrame(std::move(entry), BitmapToPixmap(thumbnail));
  }
  void RefreshPreview() override { form_.CorpTopChange(); }
};

}  // namespace

void TForm1::suitempButton6Click() {
  TWindowCapture window(*this);
  const std::unique_ptr<TCaptureGraph> graph = FilterGraph1().CaptureGraph();
  const TCaptureResult result = RunSequenceCapture(window, *graph, SampleFlag, Frames());
  if (result.outcome == TCaptureOutcome::Cancelled) {
    if (result.frames > 0) ShowFramePage();  // the frames captured so far, not built
    Dialogs().ShowMessage(this, QString::fromStdString(CaptureCancelledText(result)));
    return;
  }
  if (result.outcome != TCaptureOutcome::Captured) return;

  ShowFramePage();
  suitempButton9Click();
}

void TForm1::ShowFramePage() {
  PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), true);
  PageControl1->setTabVisible(PageControl1->indexOf(TabSheet1), false);
  PageControl1->setCurrentWidget(TabSheet2);
}
