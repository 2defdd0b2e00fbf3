// How big the main window starts: the design size where the screen has room,
// less where it has not, never below the minimum.
#pragma once

#include <QSize>

// The smallest window the controls stay usable in: it fits a 1366 x 768
// screen at 150 % scaling (911 x 512) with a title bar and a panel.
inline constexpr QSize kMinimumWindowSize{693, 440};
// Room kept for the window manager's title bar, which the window's own size
// does not include.
inline constexpr int kTitleBarAllowance = 40;

// The window's starting size on a screen whose free area (without panels)
// is `room`.
QSize StartWindowSize(QSize design, QSize minimum, QSize room);
