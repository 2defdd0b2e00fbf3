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

// The still capture's view of the window: each grabbed frame shows in Image1.
class TWindowStill : public TStillWindow, public TFormWait {
 public:
  explicit TWindowStill(TForm1& form) : TFormWait(form) {}
  void StillCaptured(int, const TBitmap& frame) override { form_.SetImage1(frame); }
};

}  // namespace

void TForm1::SetImage1(const TBitmap& frame) {
  image1Picture_->Assign(const_cast<TBitmap*>(&frame));
  Image1->setPixmap(BitmapToPixmap(*image1Picture_));
  Image1->adjustSize();
}

void TForm1::suitempButton3Click() {
  // The capture pumps messages while it waits: a second click must not start another one inside it.
  const TInputLocked locked(Progress());
  TWindowStill window(*this);
  const std::unique_ptr<TCaptureGraph> graph = FilterGraph1().CaptureGraph();
  const std::optional<TStillResult> result = RunStillCapture(window, *graph, SampleFlag, StillFrames());
  if (!result) return;

  Label1->setText(QString::fromStdString("Position: " + TimeToText(static_cast<int32_t>(result->first_position / 10000)) +
                                         " / " + TimeToText(static_cast<int32_t>(result->duration_ms))));
  TPictureBox* thumbnails[] = {captureimage1, captureimage2, captureimage3, captureimage4, captureimage5};
  for (int k = 0; k < kStillCount; ++k) {
    StillPicture(k).LoadFromFile(StillFrames().StillFile(k));
    thumbnails[k]->setPixmap(BitmapToPixmap(StillPicture(k)));
    thumbnails[k]->show();
  }
  MarkChosenStill(kStillCount - 1);  // Image1 shows the last frame grabbed
  stillsUnsaved_ = true;
  Button4->setEnabled(true);
  suiButton4->setEnabled(true);
  // The animation page stays: its frames and animation are still there.
  PageControl1->setTabVisible(PageControl1->indexOf(TabSheet1), true);
  PageControl1->setCurrentWidget(TabSheet1);
}

void TForm1::ChooseStill(int k) {
  if (StillPicture(k).Empty()) return;
  SetImage1(StillPicture(k));
  MarkChosenStill(k);
}

// A frame around the thumbnail of the still that "Save to" writes.
void TForm1::MarkChosenStill(int k) {
  TPictureBox* thumbnails[] = {captureimage1, captureimage2, captureimage3, captureimage4, captureimage5};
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

void TForm1::captureimage1Click() { ChooseStill(0); }
void TForm1::captureimage2Click() { ChooseStill(1); }
void TForm1::captureimage3Click() { ChooseStill(2); }
void TForm1::captureimage4Click() { ChooseStill(3); }
void TForm1::captureimage5Click() { ChooseStill(4); }

void TForm1::suitempButton4Click() { SaveJpegAs(); }

bool TForm1::SaveJpegAs() {
  const std::optional<QString> file = Dialogs().SaveFile(this, SaveDialog1Filter(), "jpg");
  if (!file) return false;
  if (!SaveFolderExists(this, file->toStdString())) return false;
  SaveReplacing(file->toStdString(), [this](const std::string& temp) { WriteJpegFile(*image1Picture_, temp); },
                {Edit1->text().toStdString()});
  StillStatus->setText(SavedFileText(file->toStdString()));
  stillsUnsaved_ = false;
  return true;
}

void TForm1::suiButton4Click() {
  PageControl1->setCurrentWidget(suiTabSheet2);
  if (FilterGraph1().Active()) FilterGraph1().Run();
}
