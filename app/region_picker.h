// Drawing a region on the screen: a full-screen picture of the desktop on
// which the user drags a rectangle; Esc cancels.
#pragma once

#include <QRect>
#include <optional>

class QWidget;

// The rectangle dragged, in screen pixels, or nothing when cancelled or
// smaller than 2 x 2 pixels.
std::optional<QRect> PickRegion(QWidget* parent);
