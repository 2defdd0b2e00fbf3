// Pictures of the two workflows for checking the look by eye (not a test):
//   vaglo_workflow_screenshots OUT_DIR VIDEO
// opens VIDEO, marks 1 s to 3.5 s, converts (page 1 with the frame list and
// the playing animation), then captures stills at 2 s (page 2).
#include <QApplication>
#include <QDir>

#include "tests/app/screenshot_session.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 3) return 2;
  const QDir out(argv[1]);
  TScreenshotSession session(argv[2], "vaglo-screenshot-frames");
  TForm1& form = session.form;
  session.OpenAndMark(argv[2], 1000, 3500);
  session.Shoot(out, "marks.png", 600);
  form.ConvertClick();
  session.Shoot(out, "page1-capture.png", 1500);
  form.GifBackClick();
  form.PauseClick();
  session.SeekTo(2000);
  form.CaptureJpegClick();
  form.StillThumbnail3Click();
  session.Shoot(out, "page2-still.png", 500);
  return 0;
}
