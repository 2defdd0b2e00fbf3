// The program's look: one style sheet for both windows, its colours derived
// from the desktop's palette, so a light desktop gets the white-grey pages and
// a dark one dark pages in the same shapes.
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

// The colour of the pages (white-grey on a light desktop).
QColor PageColour(const QPalette& palette);

QString VagloStyleSheet(const QPalette& palette);

// Sets the style sheet for the application's palette now and again whenever
// the palette changes (the desktop switches between light and dark).
void FollowPaletteStyle();
