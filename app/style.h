// The program's look: one style sheet for both windows.
#pragma once

#include <QString>

QString VagloStyleSheet();
