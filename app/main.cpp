// vaglo: the desktop program. Answers --help and --version without a window;
// otherwise starts the application, the main window and the hidden progress
// window, opens the video named on the command line, and runs until the main
// window closes.
#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/about.h"
#include "app/app_start.h"
#include "app/form1.h"
#include "assembly/frame_sources.h"

namespace {

// Qt aborts with several lines of platform-plugin errors when there is no
// display; say it once, plainly.
bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

bool Is(const char* argument, const char* shortName, const char* longName) {
  return std::strcmp(argument, shortName) == 0 || std::strcmp(argument, longName) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Help and version need no display.
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (Is(argv[i], "-h", "--help")) {
      std::fputs(CommandLineHelp().toLocal8Bit().constData(), stdout);
      return 0;
    }
    if (Is(argv[i], "-v", "--version")) {
      std::printf("vaglo %s\n", ProgramVersion().toLocal8Bit().constData());
      return 0;
    }
  }
  if (!HasDisplay()) {
    std::fputs("vaglo: no display found (set DISPLAY or WAYLAND_DISPLAY, or run under xvfb-run)\n", stderr);
    return 1;
  }
  QApplication application(argc, argv);
  // Qt has taken its own options (-style, -platform ...); what is left is the
  // video to open, or a mistake.
  QString video;
  const QStringList arguments = QApplication::arguments().mid(1);
  for (int i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--") {
      if (i + 1 < arguments.size()) video = arguments[i + 1];
      break;
    }
    if (arguments[i].startsWith('-') && arguments[i].size() > 1) {
      std::fprintf(stderr, "vaglo: unknown option %s (see vaglo --help)\n", qPrintable(arguments[i]));
      return 2;
    }
    if (video.isEmpty()) video = arguments[i];
  }
  TVaglo vaglo;
  vaglo.Form1->show();
  // A file named on the command line (as a file manager passes it) opens at
  // once: a GIF or a picture as the frame list, anything else in the player.
  if (!video.isEmpty()) {
    TForm1& form = *vaglo.Form1;
    RunHandler(&form, [&] {
      const std::string file = video.toStdString();
      if (IsGifFile(file))
        form.OpenGif(video);
      else if (IsPictureFile(file))
        form.OpenPictures({video});
      else
        form.OpenVideo(video);
    });
  }
  return QApplication::exec();
}
