/*
 * Works out crop rectangles in frame pixels from mouse positions. GripAt classifies a point
 * against the current crop, and DragCrop turns a drag of that grip into a new rectangle that
 * passes through Inside; an empty frame gives an empty rectangle instead. Right and bottom are
 * exclusive edges, left plus width. The margin conversions let the spin edits and the rectangle
 * describe the same crop.
 */
#include "app/crop_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// The rectangle inside the frame: moved in when it sticks out, cut when it is larger.
QRect Inside(QRect r, const QSize& frame) {
  // Example: in a 100x100 frame, (90, 10, 30, 20) keeps its size and moves left to x 70.
  r.setWidth(std::clamp(r.width(), 1, frame.width()));
  r.setHeight(std::clamp(r.height(), 1, frame.height()));
  r.moveLeft(std::clamp(r.left(), 0, frame.width() - r.width()));
  r.moveTop(std::clamp(r.top(), 0, frame.height() - r.height()));
  return r;
}

// A rectangle from the fixed corner `anchor` towards `to`, with the aspect
// applied to the larger movement and the corner kept where it is.
QRect FromAnchor(const QPoint& anchor, const QPoint& to, const QSize& frame, double aspect) {
  int dx = to.x() - anchor.x();
  int dy = to.y() - anchor.y();
  if (aspect > 0) {
    const double w = std::abs(dx), h = std::abs(dy);
    // Example: a drag from anchor (10, 10) to (50, 20) with aspect 2 moves 40 across and 10 down,
    // so the height becomes 40 / 2 = 20.
    if (w >= h * aspect)
      dy = (dy < 0 ? -1 : 1) * static_cast<int>(std::lround(w / aspect));
    else
      dx = (dx < 0 ? -1 : 1) * static_cast<int>(std::lround(h * aspect));
  }
  // Inside the frame, shrinking both ways alike when the aspect is kept.
  const int roomX = dx < 0 ? anchor.x() : frame.width() - anchor.x();
  const int roomY = dy < 0 ? anchor.y() : frame.height() - anchor.y();
  double shrink = 1.0;
  if (std::abs(dx) > roomX) shrink = std::min(shrink, double(roomX) / std::abs(dx));
  if (std::abs(dy) > roomY) shrink = std::min(shrink, double(roomY) / std::abs(dy));
  if (aspect > 0) {
    // Example: with anchor x 70 in a 100-wide frame, dx 40 and dy 20 at aspect 2 have only 30
    // pixels of room across, so both scale by 0.75 to 30 and 15.
    dx = static_cast<int>(dx * shrink);
    dy = static_cast<int>(dy * shrink);
  } else {
    dx = std::clamp(dx, -roomX, roomX);
    dy = std::clamp(dy, -roomY, roomY);
  }
  const int left = std::min(anchor.x(), anchor.x() + dx), top = std::min(anchor.y(), anchor.y() + dy);
  // A drag of zero length still gives a one-pixel rectangle.
  return Inside(QRect(left, top, std::max(1, std::abs(dx)), std::max(1, std::abs(dy))), frame);
}

}  // namespace

TCropGrip GripAt(const QRect& crop, const QPointF& p, double reach, const QSize& frame) {
  const double left = crop.left(), right = crop.left() + crop.width();
  const double top = crop.top(), bottom = crop.top() + crop.height();
  const bool inY = p.y() >= top - reach && p.y() <= bottom + reach;
  const bool inX = p.x() >= left - reach && p.x() <= right + reach;
  // An edge grips only within reach of its own line and within reach of the span between the two
  // edges beside it.
  const bool nearLeft = std::abs(p.x() - left) <= reach && inY, nearRight = std::abs(p.x() - right) <= reach && inY;
  const bool nearTop = std::abs(p.y() - top) <= reach && inX, nearBottom = std::abs(p.y() - bottom) <= reach && inX;
  // Corners are tested before edges, so a point near two edges picks the corner.
  if (nearTop && nearLeft) return TCropGrip::TopLeft;
  if (nearTop && nearRight) return TCropGrip::TopRight;
  if (nearBottom && nearLeft) return TCropGrip::BottomLeft;
  if (nearBottom && nearRight) return TCropGrip::BottomRight;
  if (nearLeft) return TCropGrip::Left;
  if (nearRight) return TCropGrip::Right;
  if (nearTop) return TCropGrip::Top;
  if (nearBottom) return TCropGrip::Bottom;
  const bool whole = crop == QRect(QPoint(0, 0), frame);
  if (!whole && p.x() > left && p.x() < right && p.y() > top && p.y() < bottom) return TCropGrip::Move;
  return TCropGrip::New;
}

QRect DragCrop(const QRect& start, TCropGrip grip, const QPoint& from, const QPoint& to, const QSize& frame,
               double aspect) {
  if (frame.isEmpty()) return {};
  const QPoint delta = to - from;
  const int l = start.left(), t = start.top(), r = start.left() + start.width(), b = start.top() + start.height();
  switch (grip) {
    case TCropGrip::New: return FromAnchor(from, to, frame, aspect);
    case TCropGrip::Move: return Inside(start.translated(delta), frame);
    // A corner drag keeps the opposite corner fixed and moves the gripped corner by the drag.
    case TCropGrip::TopLeft: return FromAnchor({r, b}, {l + delta.x(), t + delta.y()}, frame, aspect);
    case TCropGrip::TopRight: return FromAnchor({l, b}, {r + delta.x(), t + delta.y()}, frame, aspect);
    case TCropGrip::BottomLeft: return FromAnchor({r, t}, {l + delta.x(), b + delta.y()}, frame, aspect);
    case TCropGrip::BottomRight: return FromAnchor({l, t}, {r + delta.x(), b + delta.y()}, frame, aspect);
    default: break;
  }
  // An edge: that side moves; with the aspect kept the other side follows,
  // grown about the middle of the edges beside it.
  int nl = l, nt = t, nr = r, nb = b;
  // The clamp keeps the moved side inside the frame and at least one pixel from the opposite side.
  if (grip == TCropGrip::Left) nl = std::clamp(l + delta.x(), 0, r - 1);
  if (grip == TCropGrip::Right) nr = std::clamp(r + delta.x(), l + 1, frame.width());
  if (grip == TCropGrip::Top) nt = std::clamp(t + delta.y(), 0, b - 1);
  if (grip == TCropGrip::Bottom) nb = std::clamp(b + delta.y(), t + 1, frame.height());
  QRect result(nl, nt, nr - nl, nb - nt);
  if (aspect > 0) {
    const QPoint middle = result.center();
    if (grip == TCropGrip::Left || grip == TCropGrip::Right)
      result.setHeight(std::max(1, static_cast<int>(std::lround(result.width() / aspect))));
    else
      result.setWidth(std::max(1, static_cast<int>(std::lround(result.height() * aspect))));
    result.moveCenter(middle);
  }
  return Inside(result, frame);
}

QRect CropRect(const TCropMargins& m, const QSize& frame) {
  // Example: margins 10, 20, 30, 40 on a 640x480 frame give (10, 20, 600, 420); margins that are
  // too large still leave one pixel.
  const int width = std::max(1, frame.width() - m.left - m.right);
  const int height = std::max(1, frame.height() - m.top - m.bottom);
  return QRect(m.left, m.top, width, height);
}

TCropMargins CropMargins(const QRect& crop, const QSize& frame) {
  return {crop.left(), crop.top(), frame.width() - crop.left() - crop.width(),
          frame.height() - crop.top() - crop.height()};
}
