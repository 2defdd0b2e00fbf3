// Pictures of the two workflows for checking the look by eye (not a test):
//   vaglo_workflow_screenshots OUT_DIR VIDEO
// opens VIDEO, marks 1 s to 3.5 s, converts (page 1 with the frame list and
// the playing animation), then captures stills at 2 s (page 2).
#include <QApplication>
#include <QDir>

#include "app/app_start.h"
#include "app/form1.h"
#include "app/progress.h"
#include "tests/app/screenshot_support.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 3) return 2;
  const QDir out(argv[1]);
  TFixedDialogs dialogs(argv[2]);
  SetDialogs(&dialogs);
  TVaglo vaglo;
  TForm1& form = *vaglo.Form1;
  form.frameFolder = QDir::temp().filePath("vaglo-screenshot-frames/").toStdString();
  form.show();
  Settle(300);
  form.OpenVideoClick();
  Settle(1000);
  form.PauseClick();
  Settle(300);
  form.FilterGraph1().SetPosition(1000 * 10000LL);
  Settle(500);
  form.SetStartClick();
  form.FilterGraph1().SetPosition(3500 * 10000LL);
  Settle(500);
  form.SetEndClick();
  Settle(600);
  form.grab().save(out.filePath("marks.png"));
  form.ConvertClick();
  Settle(1500);
  form.grab().save(out.filePath("page1-capture.png"));
  form.GifBackClick();
  form.PauseClick();
  Settle(300);
  form.FilterGraph1().SetPosition(2000 * 10000LL);
  Settle(500);
  form.CaptureJpegClick();
  form.StillThumbnail3Click();
  Settle(500);
  form.grab().save(out.filePath("page2-still.png"));
  form.close();
  SetDialogs(nullptr);
  return 0;
}
