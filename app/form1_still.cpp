// "Capture to JPEG": five successive frames from the one on screen, the
// choice of one of them, its save as JPEG, and the way back to the player.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>

#include "app/bitmap_image.h"
#include "app/form1.h"
#include "app/form1_hosts.h"
#include "app/media_widgets.h"
#include "app/progress.h"
#include "app/safe_save.h"
#include "app/save_status.h"
#include "capture/frame_files.h"
#include "capture/still_capture.h"
#include "capture/time_text.h"
#include "platform/bitmap.h"

namespace {

// The still capture's view of the window: each grabbed frame shows in chosenStill_.
class TWindowStill : public TStillWindow, public TFormWait {
 public:
  explicit TWindowStill(TForm1& form) : TFormWait(form) {}
  void StillCaptured(int, const TBitmap& frame) override { form_.SetChosenStill(frame); }
};

}  // namespace

void TForm1::SetChosenStill(const TBitmap& frame) {
  chosenStillFrame_->Assign(const_cast<TBitmap*>(&frame));
  chosenStill_->setPixmap(BitmapToPixmap(*chosenStillFrame_));
  chosenStill_->adjustSize();
}

void TForm1::CaptureJpegClick() {
  // The capture pumps messages while it waits: a second click must not start another one inside it.
  const TInputLocked locked(Progress());
  TWindowStill window(*this);
  const std::unique_ptr<TCaptureGraph> graph = FilterGraph1().CaptureGraph();
  const std::optional<TStillResult> result = RunStillCapture(window, *graph, samplearrived, StillFrames());
  if (!result) return;

  positionLabel_->setText(QString::fromStdString("Position: " + TimeToText(static_cast<int32_t>(result->first_position / 10000)) +
                                         " / " + TimeToText(static_cast<int32_t>(result->duration_ms))));
  TPictureBox* thumbnails[] = {stillThumbnail1_, stillThumbnail2_, stillThumbnail3_, stillThumbnail4_, stillThumbnail5_};
  for (int k = 0; k < kStillCount; ++k) {
    StillPicture(k).LoadFromFile(StillFrames().StillFile(k));
    thumbnails[k]->setPixmap(BitmapToPixmap(StillPicture(k)));
    thumbnails[k]->show();
  }
  MarkChosenStill(kStillCount - 1);  // chosenStill_ shows the last frame grabbed
  stillsUnsaved_ = true;
  saveJpegButton_->setEnabled(true);
  jpegBackButton_->setEnabled(true);
  // The animation page stays: its frames and animation are still there.
  pages_->setTabVisible(pages_->indexOf(stillsPage_), true);
  pages_->setCurrentWidget(stillsPage_);
}

void TForm1::ChooseStill(int k) {
  if (StillPicture(k).Empty()) return;
  SetChosenStill(StillPicture(k));
  MarkChosenStill(k);
}

// A frame around the thumbnail of the still that "Save to" writes.
void TForm1::MarkChosenStill(int k) {
  TPictureBox* thumbnails[] = {stillThumbnail1_, stillThumbnail2_, stillThumbnail3_, stillThumbnail4_, stillThumbnail5_};
  for (int i = 0; i < 5; ++i) {
    thumbnails[i]->setProperty("chosen", i == k);
    // The style sheet draws the frame; a style change makes the picture
    // measure its border anew.
    thumbnails[i]->style()->unpolish(thumbnails[i]);
    thumbnails[i]->style()->polish(thumbnails[i]);
    QEvent changed(QEvent::StyleChange);
    QApplication::sendEvent(thumbnails[i], &changed);
  }
}

void TForm1::StillThumbnail1Click() { ChooseStill(0); }
void TForm1::StillThumbnail2Click() { ChooseStill(1); }
void TForm1::StillThumbnail3Click() { ChooseStill(2); }
void TForm1::StillThumbnail4Click() { ChooseStill(3); }
void TForm1::StillThumbnail5Click() { ChooseStill(4); }

void TForm1::SaveJpegClick() { SaveJpegAs(); }

bool TForm1::SaveJpegAs() {
  const std::optional<QString> file = Dialogs().SaveFile(this, JpegFileFilter(), "jpg");
  if (!file) return false;
  if (!SaveFolderExists(this, file->toStdString())) return false;
  SaveReplacing(file->toStdString(), [this](const std::string& temp) { WriteJpegFile(*chosenStillFrame_, temp); },
                {fileNameEdit_->text().toStdString()});
  stillStatusLabel_->setText(SavedFileText(file->toStdString()));
  stillsUnsaved_ = false;
  return true;
}

void TForm1::JpegBackClick() {
  pages_->setCurrentWidget(playerPage_);
  if (FilterGraph1().Active()) FilterGraph1().Run();
}
