// Writes a picture of each page of the main window and of the progress
// window into a folder, for checking the look by eye:
//   vaglo_screenshots OUT_DIR [VIDEO [capture]]
#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <QTabWidget>

#include "app/app_start.h"
#include "app/form1.h"
#include "app/message_form.h"
#include "platform/media/media_graph.h"
#include "tests/app/screenshot_support.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) return 2;
  const QDir out(argv[1]);
  TFixedDialogs dialogs(argc > 2 ? argv[2] : QString());
  SetDialogs(&dialogs);
  TVaglo vaglo;
  vaglo.Form1->show();
  Settle(300);
  if (argc > 2) {
    vaglo.Form1->suitempButton1Click();
    Settle(1800);
    // Mark 1 s .. 3 s and capture, so the step-2 pages show real work.
    TForm1& form = *vaglo.Form1;
    TMediaGraph& graph = *form.FilterGraph1().Media();
    form.SpeedButton2Click();
    graph.SetPosition(10000000);
    graph.WaitUntilIdle(std::chrono::seconds(5));
    form.setstartposition2Click();
    graph.SetPosition(30000000);
    graph.WaitUntilIdle(std::chrono::seconds(5));
    form.setendposition2Click();
    if (argc > 3) {
      form.suitempButton6Click();
      form.suitempButton3Click();
      form.captureimage3Click();
    }
    Settle(600);
  }
  QTabWidget* pages = vaglo.Form1->PageControl1;
  for (int i = 0; i < pages->count(); ++i) {
    pages->setTabVisible(i, true);
    pages->setCurrentIndex(i);
    Settle(200);
    vaglo.Form1->grab().save(out.filePath(QString("page-%1.png").arg(i)));
  }
  vaglo.MessageForm->suiProgressBar1->setValue(42);
  vaglo.MessageForm->show();
  Settle(200);
  vaglo.MessageForm->grab().save(out.filePath("progress.png"));
  SetDialogs(nullptr);
  return 0;
}
