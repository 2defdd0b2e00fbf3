// "Convert to GIF": the sequence capture into a new frame list, then the
// build. The frame list shown before stays until the new one has frames: a
// capture that ends without any leaves it as it was, a cancelled one asks
// whether to keep the frames captured so far or go back to it.
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <filesystem>

#include "app/animation_view.h"
#include "app/bitmap_image.h"
#include "app/form1.h"
#include "app/form1_hosts.h"
#include "app/frame_thumbnails.h"
#include "app/progress.h"
#include "app/spin_edit.h"
#include "capture/frame_files.h"
#include "capture/range_marks.h"
#include "gif/gif_image.h"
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
  void ClearFrameList() override { list.frames.clear(); }
  void SetReferenceFrame(const TBitmap& frame) override { reference.Assign(const_cast<TBitmap*>(&frame)); }
  void AddFrameItem(const TCapturedFrame& captured, const TBitmap& frame) override {
    TBitmap thumbnail;
    MakeThumbnail(frame, thumbnail);
    TFrameEntry entry;
    entry.file_name = captured.file_name;
    entry.source_time = captured.source_ms / 1000.0;
    entry.caption = captured.caption;
    list.frames.push_back(std::move(entry));
    // Made from the frame in memory, so its file need not be read again.
    form_.Thumbnails().Put(captured.file_name, BitmapToPixmap(thumbnail));
  }
  void RefreshPreview() override {}

  TFrameList list;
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

// New frames replace the list, so an animation not saved yet is offered for
// saving first, as when a file is opened over it.
void TForm1::ConvertClick() {
  if (!ConfirmLatency()) return;
  const std::unique_ptr<TCaptureGraph> graph = FilterGraph1().CaptureGraph();
  // A capture that will be refused replaces nothing: it says why without a question first.
  const bool refused = CheckCaptureRange(startpos, endpos, Latency()) || !graph->Active() || !graph->HasVideo();
  if (!refused &&
      !AskSaveFirst(model_->Unsaved(), false, "converting \"" + QFileInfo(fileNameEdit_->text()).fileName() + "\""))
    return;
  TWindowCapture window(*this);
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

  TakeCapturedFrames("Convert to GIF", folder, std::move(window.list), window.reference);
  ShowFramePage();
  if (result.outcome == TCaptureOutcome::Cancelled) {
    statusLabel_->setText(QString("Capture cancelled: %1 of %2 frames listed, not built.").arg(result.frames).arg(result.planned));
    if (!hadFrames) Dialogs().ShowMessage(this, QString::fromStdString(CaptureCancelledText(result)));
    return;
  }
  RebuildClick();
}

// The list before stays on the undo stack with its files, so Undo brings it
// back; the model releases the folder once no step can reach it.
void TForm1::TakeCapturedFrames(const QString& step, const TFrameFolder& folder, TFrameList list,
                                const TBitmap& reference) {
  listFolder_ = folder.Path();
  SetReferenceFrame(reference);
  previewDrawn_ = false;  // the reference frame is new
  model_->NewFrames(step, std::move(list), folder.Path());
  for (QPushButton* button : {rebuildButton_, saveGifButton_, removeFramesButton_, restoreFramesButton_, gifBackButton_}) button->setEnabled(true);
}

// The frames of another capture are listed again: the preview shows their
// first frame, not the animation of the frames that were listed; an empty
// list (before the first capture) leaves nothing to build or save.
void TForm1::ShowOtherFrames() {
  listFolder_ = model_->State().folder;
  previewDrawn_ = false;
  const std::vector<TFrameEntry>& frames = model_->State().list.frames;
  std::error_code error;
  if (!frames.empty() && std::filesystem::exists(frames.front().file_name, error)) {
    TBitmap first;
    ReadFrameFile(frames.front().file_name, first);
    SetReferenceFrame(first);
  }
  animation_->ShowAnimation(nullptr);
  for (QPushButton* button : {rebuildButton_, saveGifButton_, removeFramesButton_, restoreFramesButton_}) button->setEnabled(!frames.empty());
  if (frames.empty()) {
    pages_->setTabVisible(pages_->indexOf(animationPage_), false);
    pages_->setCurrentWidget(playerPage_);
  }
}

void TForm1::ShowFramePage() {
  pages_->setTabVisible(pages_->indexOf(animationPage_), true);
  pages_->setCurrentWidget(animationPage_);
}
