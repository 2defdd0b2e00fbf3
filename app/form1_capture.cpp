// "Convert to GIF": the sequence capture into a new frame list, then the
// build. The frame list shown before stays until the new one has frames: a
// capture that ends without any leaves it as it was, a cancelled one asks
// whether to keep the frames captured so far or go back to it.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include "app/bitmap_image.h"
#include "app/form1.h"
#include "app/form1_hosts.h"
#include "app/progress.h"
#include "app/spin_edit.h"
#include "capture/sequence_capture.h"
#include "platform/bitmap.h"

namespace {

// The capture's view of the window: the frames go into a list of their own.
class TWindowCapture : public TCaptureWindow, public TFormProgress {
 public:
  explicit TWindowCapture(TForm1& form) : TFormProgress(form, "Converting to GIF", "Capturing") {}

  int32_t Latency() override { return form_.Latency(); }
  int32_t StartPos() override { return form_.startpos; }
  int32_t EndPos() override { return form_.endpos; }
  void ShowMessage(const std::string& text) override {
    Dialogs().ShowMessage(&form_, QString::fromStdString(text));
  }
  void EnableStep2Buttons() override {}
  void ClearFrameList() override {
    list.frames.clear();
    thumbnails.clear();
  }
  void SetReferenceFrame(const TBitmap& frame) override { reference.Assign(const_cast<TBitmap*>(&frame)); }
  void AddFrameItem(const TCapturedFrame& captured, const TBitmap& frame) override {
    TBitmap thumbnail;
    MakeThumbnail(frame, thumbnail);
    TFrameEntry entry;
    entry.file_name = captured.file_name;
    entry.source_time = captured.source_ms / 1000.0;
    entry.caption = captured.caption;
    list.frames.push_back(std::move(entry));
    thumbnails.push_back(BitmapToPixmap(thumbnail));
  }
  void RefreshPreview() override {}

  TFrameList list;
  std::vector<QPixmap> thumbnails;
  TBitmap reference;
};

}  // namespace

// A latency shorter than the video's own frame interval repeats frames: the
// user chooses the video's rate, the latency as it is, or not to capture.
bool TForm1::ConfirmLatency() {
  const std::optional<double> interval = VideoFrameIntervalMs();
  if (!interval || Latency() >= *interval - 0.5) return true;
  const int own = static_cast<int>(*interval + 0.5);
  const QString question = QString("The video shows a new picture every %1 ms: at %2 ms, some frames of the "
                                   "animation would repeat the one before. Capture at the video's own rate?")
                               .arg(own)
                               .arg(Latency());
  switch (Dialogs().Ask(this, question, {QString("Use %1 ms").arg(own), QString("Keep %1 ms").arg(Latency()), "Cancel"})) {
    case 0: latencyEdit_->SetValue(own); return true;
    case 1: return true;
    default: return false;
  }
}

void TForm1::ConvertClick() {
  if (!ConfirmLatency()) return;
  TWindowCapture window(*this);
  const std::unique_ptr<TCaptureGraph> graph = FilterGraph1().CaptureGraph();
  const TFrameFolder folder = NewCaptureFolder();
  TCaptureResult result;
  try {
    result = RunSequenceCapture(window, *graph, samplearrived, folder);
  } catch (...) {
    DropCaptureFolder(folder);
    throw;
  }
  const bool hadFrames = !FrameList().frames.empty();
  if (result.outcome == TCaptureOutcome::Cancelled && result.frames > 0 && hadFrames) {
    const QString question = QString("The capture was cancelled after %1 of %2 frames. Keep the %1 new frames, or go "
                                     "back to the %3 frames listed before?")
                                 .arg(result.frames)
                                 .arg(result.planned)
                                 .arg(FrameList().frames.size());
    if (Dialogs().Ask(this, question, {"Keep New Frames", "Go Back"}) != 0) {
      DropCaptureFolder(folder);
      statusLabel_->setText("Capture cancelled: the frame list is as it was.");
      return;
    }
  }
  if (window.list.frames.empty() ||
      (result.outcome != TCaptureOutcome::Captured && result.outcome != TCaptureOutcome::Cancelled)) {
    DropCaptureFolder(folder);
    if (result.outcome == TCaptureOutcome::Cancelled)
      Dialogs().ShowMessage(this, hadFrames ? "The capture was cancelled before its first frame: the frame list "
                                              "is as it was."
                                            : "The capture was cancelled before its first frame.");
    return;
  }

  TakeCapturedFrames(folder, std::move(window.list), std::move(window.thumbnails), window.reference);
  ShowFramePage();
  if (result.outcome == TCaptureOutcome::Cancelled) {
    statusLabel_->setText(QString("Capture cancelled: %1 of %2 frames listed, not built.").arg(result.frames).arg(result.planned));
    if (!hadFrames) Dialogs().ShowMessage(this, QString::fromStdString(CaptureCancelledText(result)));
    return;
  }
  RebuildClick();
}

// The new frames replace the list, and the files of the old one go.
void TForm1::TakeCapturedFrames(const TFrameFolder& folder, TFrameList list, std::vector<QPixmap> thumbnails,
                                const TBitmap& reference) {
  const std::string old = listFolder_;
  listFolder_ = folder.Path();
  SetReferenceFrame(reference);
  previewDrawn_ = false;  // the reference frame is new
  model_->ReplaceFrames(std::move(list), std::move(thumbnails));
  if (!old.empty()) DropCaptureFolder(TFrameFolder(old));
  for (QPushButton* button : {rebuildButton_, saveGifButton_, removeFramesButton_, restoreFramesButton_, gifBackButton_}) button->setEnabled(true);
}

void TForm1::ShowFramePage() {
  pages_->setTabVisible(pages_->indexOf(animationPage_), true);
  pages_->setCurrentWidget(animationPage_);
}
