// vaglo: the desktop program. Starts the application, the main window and
// the hidden progress window, and runs until the main window closes.
#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include "app/app_start.h"
#include "app/form1.h"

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

}  // namespace

int main(int argc, char** argv) {
  if (!HasDisplay()) {
    std::fputs("vaglo: no display found (set DISPLAY or WAYLAND_DISPLAY, or run under xvfb-run)\n", stderr);
    return 1;
  }
  QApplication application(argc, argv);
  TVaglo vaglo;
  vaglo.Form1->show();
  // A video named on the command line (as a file manager passes it) opens at once.
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) vaglo.Form1->OpenVideo(arguments[1]);
  return QApplication::exec();
}
