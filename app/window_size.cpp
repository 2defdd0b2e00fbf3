/*
 * Caps the design size to screen room, keeping title-bar space, never below minimum.
 */
#include "app/window_size.h"

#include <algorithm>

QSize StartWindowSize(QSize design, QSize minimum, QSize room) {
  return {std::max(minimum.width(), std::min(design.width(), room.width())),
          std::max(minimum.height(), std::min(design.height(), room.height() - kTitleBarAllowance))};
}
