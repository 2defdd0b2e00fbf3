// The program's look: one style sheet for both windows, its colours derived
// from the desktop's palette, so a light desktop gets the white-grey pages and
// a dark one dark pages in the same shapes.
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <functional>

class QObject;

// The colour of the pages (white-grey on a light desktop).
QColor PageColour(const QPalette& palette);

QString VagloStyleSheet(const QPalette& palette);

// Sets the style sheet for the application's palette now and again whenever
// the palette changes (the desktop switches between light and dark).
void FollowPaletteStyle();

// Calls `refresh` after every change of the application's palette while
// `owner` lives: pictures drawn in the palette's colours are drawn anew.
void OnPaletteChange(QObject* owner, std::function<void()> refresh);
