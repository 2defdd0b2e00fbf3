// What the program says about itself: its version, the About text, the keys
// it answers to and the command-line help of `vaglo`.
#pragma once

#include <QString>

// The program's version, as the build names it ("0.1.0").
QString ProgramVersion();

QString AboutText();
QString ShortcutsText();
// `vaglo --help`.
QString CommandLineHelp();
