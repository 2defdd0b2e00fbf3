// Writes a picture of each page of the main window and of the progress
// window into a folder, for checking the look by eye:
//   vaglo_screenshots [--dark] [--size WxH] OUT_DIR [VIDEO [capture]]
// --dark gives the program a dark desktop palette; --size resizes the window.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>

#include "tests/app/controls.h"
#include "app/app_start.h"
#include "app/form1.h"
#include "app/message_form.h"
#include "app/spin_edit.h"
#include "platform/media/media_graph.h"
#include "tests/app/screenshot_support.h"

namespace {

// A dark desktop's palette: every role derived from the button and window
// colours, as a platform theme gives it, then the text roles made light.
QPalette DarkPalette() {
  QPalette dark(QColor(0x40, 0x42, 0x47), QColor(0x35, 0x36, 0x3a));
  const QColor light(0xe6, 0xe6, 0xe6), grey(0x80, 0x80, 0x80);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
    dark.setColor(role, light);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    dark.setColor(QPalette::Disabled, role, grey);
  dark.setColor(QPalette::Base, QColor(0x26, 0x27, 0x2b));
  dark.setColor(QPalette::AlternateBase, QColor(0x30, 0x31, 0x35));
  dark.setColor(QPalette::Highlight, QColor(0x3d, 0x8e, 0xe0));
  dark.setColor(QPalette::HighlightedText, Qt::white);
  dark.setColor(QPalette::ToolTipBase, QColor(0x20, 0x21, 0x24));
  return dark;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QStringList args = application.arguments().mid(1);
  const bool dark = args.removeAll("--dark") > 0;
  QSize size;
  if (const int at = args.indexOf("--size"); at >= 0 && at + 1 < args.size()) {
    const QStringList wh = args.at(at + 1).split('x');
    size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
    args.remove(at, 2);
  }
  if (dark) QApplication::setPalette(DarkPalette());
  argc = static_cast<int>(args.size()) + 1;
  if (argc < 2) return 2;
  const QByteArray outArg = args.value(0).toLocal8Bit(), videoArg = args.value(1).toLocal8Bit();
  argv[1] = const_cast<char*>(outArg.constData());
  if (argc > 2) argv[2] = const_cast<char*>(videoArg.constData());
  const QDir out(argv[1]);
  TFixedDialogs dialogs(argc > 2 ? argv[2] : QString());
  SetDialogs(&dialogs);
  TVaglo vaglo;
  vaglo.Form1->show();
  if (size.isValid()) vaglo.Form1->resize(size);
  Settle(300);
  if (argc > 2) {
    vaglo.Form1->OpenVideoClick();
    Settle(1800);
    // Mark 1 s .. 3 s and capture, so the step-2 pages show real work.
    TForm1& form = *vaglo.Form1;
    TMediaGraph& graph = *form.FilterGraph1().Media();
    form.PauseClick();
    graph.SetPosition(10000000);
    graph.WaitUntilIdle(std::chrono::seconds(5));
    form.SetStartClick();
    graph.SetPosition(30000000);
    graph.WaitUntilIdle(std::chrono::seconds(5));
    form.SetEndClick();
    if (argc > 3) {
      Control<QLineEdit>(form, "captionEdit")->setText("Hello, GIF!");
      Control<TSpinEdit>(form, "captionSizeEdit")->SetValue(27);
      Control<QComboBox>(form, "orderBox")->setCurrentIndex(2);
      form.ConvertClick();
      form.CaptureJpegClick();
      form.StillThumbnail3Click();
    }
    Settle(600);
  }
  QTabWidget* pages = Control<QTabWidget>(*vaglo.Form1, "pages");
  for (int i = 0; i < pages->count(); ++i) {
    pages->setTabVisible(i, true);
    pages->setCurrentIndex(i);
    Settle(200);
    vaglo.Form1->grab().save(out.filePath(QString("page-%1.png").arg(i)));
  }
  vaglo.MessageForm->progressBar->setValue(42);
  vaglo.MessageForm->show();
  Settle(200);
  vaglo.MessageForm->grab().save(out.filePath("progress.png"));
  SetDialogs(nullptr);
  return 0;
}
