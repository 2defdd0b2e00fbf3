/*
 * Records each anchored control's design geometry and, for a new window size, recomputes that
 * geometry from the design rectangle plus the size change, so repeated resizes never pile up
 * rounding or drift.
 */
#include "app/anchors.h"

#include <QWidget>

namespace {

// One axis: position and length at the design size, moved or stretched by delta.
void Follow(int anchors, int nearSide, int farSide, int delta, int& position, int& length) {
  const bool nearAnchored = (anchors & nearSide) != 0;
  const bool farAnchored = (anchors & farSide) != 0;
  if (nearAnchored && farAnchored) length += delta;
  else if (farAnchored) position += delta;
}

}  // namespace

void TAnchors::Anchor(QWidget* widget, int anchors) { entries_.push_back({widget, widget->geometry(), anchors}); }

void TAnchors::Apply(QSize size) const {
  const int dx = size.width() - design_.width();
  const int dy = size.height() - design_.height();
  for (const TEntry& entry : entries_) {
    QRect now = entry.widget->geometry();
    // An axis is recomputed only when its far side is anchored; otherwise the control's present
    // position and length on that axis stay untouched.
    if (entry.anchors & akRight) {
      int x = entry.design.x(), width = entry.design.width();
      Follow(entry.anchors, akLeft, akRight, dx, x, width);
      // setX moves the left edge and so alters the width, which is why setWidth must come after
      // it.
      now.setX(x);
      now.setWidth(width);
    }
    if (entry.anchors & akBottom) {
      int y = entry.design.y(), height = entry.design.height();
      Follow(entry.anchors, akTop, akBottom, dy, y, height);
      now.setY(y);
      now.setHeight(height);
    }
    entry.widget->setGeometry(now);
  }
}

QRect TAnchors::DesignRect(const QWidget* widget) const {
  for (const TEntry& entry : entries_)
    if (entry.widget == widget) return entry.design;
  return {};
}
