// The text of the window's help page.
#pragma once

#include <QString>

QString HelpPageText();
