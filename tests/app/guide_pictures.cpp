// The pictures of the user guide, made by the program itself so they stay
// true (scripts/user-guide-pictures runs it):
//   vaglo_guide_pictures OUT_DIR VIDEO
// Opens VIDEO, marks 1 s to 3 s, converts, edits, captures pictures, and
// writes one picture of the window for each step of the guide.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "app/message_form.h"
#include "app/spin_edit.h"
#include "tests/app/controls.h"
#include "tests/app/screenshot_session.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 3) return 2;
  const QDir out(argv[1]);
  TScreenshotSession session(argv[2], "vaglo-guide-frames");
  TForm1& form = session.form;
  auto shoot = [&](const char* name) { session.Shoot(out, name); };
  shoot("1-start.png");

  session.OpenAndMark(argv[2], 1000, 3000);
  Control<TSpinEdit>(form, "latencyEdit")->SetValue(200);
  shoot("2-marks.png");

  form.ConvertClick();
  shoot("3-animation.png");

  Control<TSpinEdit>(form, "zoomEdit")->SetValue(80);
  Control<QCheckBox>(form, "roundCornersCheck")->click();
  Control<QLineEdit>(form, "captionEdit")->setText("Hello!");
  auto* list = Control<QListWidget>(form, "frameList");
  list->item(1)->setSelected(true);
  Control<QPushButton>(form, "removeFramesButton")->click();
  Control<QPushButton>(form, "rebuildButton")->click();
  shoot("4-edits.png");

  form.GifBackClick();
  session.SeekTo(2000);
  form.CaptureJpegClick();
  form.StillThumbnail3Click();
  shoot("5-pictures.png");

  session.vaglo.MessageForm->SetAction("Converting to GIF");
  session.vaglo.MessageForm->SetDetail("Capturing frame 4 of 10");
  session.vaglo.MessageForm->progressBar->setValue(40);
  session.vaglo.MessageForm->show();
  Settle(300);
  session.vaglo.MessageForm->grab().save(out.filePath("6-progress.png"));
  session.vaglo.MessageForm->hide();
  return 0;
}
