/*
 * Supplies the fixed texts the program shows about itself: its version string, the About text, the
 * list of keys and the command-line help, each built as a new QString on every call.
 */
#include "app/about.h"

QString ProgramVersion() { return QStringLiteral(VAGLO_VERSION); }

QString AboutText() {
  // The adjacent literals below are joined into one string before the + appends them to the
  // version.
  return "Vaglo " + ProgramVersion() +
         "\n\nTurns a stretch of a video into an animated GIF and grabs single frames as JPEG pictures."
         "\nBuilt on Qt, FFmpeg and libjpeg-turbo; the GIF encoder is its own.";
}

QString ShortcutsText() {
  // A tab separates each key from what it does.
  return "Player page:\n"
         "  Space\tplay / pause\n"
         "  Left, Right\tstep 0.1 s\n"
         "  Shift+Left, Shift+Right\tstep 5 s\n"
         "  I, O\tset the start mark, the end mark\n"
         "\nAnimation page:\n"
         "  Delete\tleave the selected frames out\n"
         "  Shift+Delete\tdelete the selected frames\n"
         "\nEverywhere:\n"
         "  Ctrl+O\topen a video\n"
         "  Ctrl+S\tsave the animated GIF\n"
         "  Ctrl+Shift+S\tsave the chosen picture as JPEG\n"
         "  Ctrl+Z, Ctrl+Shift+Z\tundo, redo\n"
         "  Alt+1, Alt+2, Alt+3\tthe player, animation and picture pages\n"
         "  F1\thow to use\n"
         "  Esc\tcancel a running capture or build\n"
         "  Ctrl+Q\tquit";
}

QString CommandLineHelp() {
  // Every line ends in a newline, the last one too, so the text can be printed as it stands.
  return "Usage: vaglo [OPTION] [VIDEO]\n"
         "Turns a stretch of a video into an animated GIF and grabs frames as JPEG.\n"
         "VIDEO, when given, opens at once.\n"
         "\n"
         "  -h, --help     show this help and exit\n"
         "  -v, --version  show the version and exit\n"
         "\n"
         "vaglo-cli does the same from the command line; see vaglo-cli --help.\n";
}
