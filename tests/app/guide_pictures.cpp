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

#include "app/app_start.h"
#include "app/form1.h"
#include "app/message_form.h"
#include "app/spin_edit.h"
#include "platform/media/media_graph.h"
#include "tests/app/controls.h"
#include "tests/app/screenshot_support.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 3) return 2;
  const QDir out(argv[1]);
  TFixedDialogs dialogs(argv[2]);
  SetDialogs(&dialogs);
  TVaglo vaglo;
  TForm1& form = *vaglo.Form1;
  form.frameFolder = QDir::temp().filePath("vaglo-guide-frames/").toStdString();
  form.show();
  form.resize(form.DesignSize());
  auto shoot = [&](const char* name) {
    Settle(400);
    form.grab().save(out.filePath(name));
  };
  Settle(300);
  shoot("1-start.png");

  form.OpenVideo(argv[2]);
  Settle(1200);
  form.PauseClick();
  TMediaGraph& graph = *form.FilterGraph1().Media();
  for (auto [ms, mark] : {std::pair{1000, true}, std::pair{3000, false}}) {
    graph.SetPosition(ms * 10000LL);
    graph.WaitUntilIdle(std::chrono::seconds(5));
    mark ? form.SetStartClick() : form.SetEndClick();
  }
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
  graph.SetPosition(2000 * 10000LL);
  graph.WaitUntilIdle(std::chrono::seconds(5));
  form.CaptureJpegClick();
  form.StillThumbnail3Click();
  shoot("5-pictures.png");

  vaglo.MessageForm->SetAction("Converting to GIF");
  vaglo.MessageForm->SetDetail("Capturing frame 4 of 10");
  vaglo.MessageForm->progressBar->setValue(40);
  vaglo.MessageForm->show();
  Settle(300);
  vaglo.MessageForm->grab().save(out.filePath("6-progress.png"));
  vaglo.MessageForm->hide();
  SetDialogs(nullptr);
  return 0;
}
