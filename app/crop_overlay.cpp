/*
 * A transparent widget laid over the picture that shades everything outside the crop and lets the
 * mouse draw, move or resize it. It sits beside the picture in the same parent and copies the
 * picture's geometry on every move or resize. Mouse points are scaled into frame pixels and handed
 * to GripAt and DragCrop, and a finished drag that changed the crop emits CropDrawn.
 */
#include "app/crop_overlay.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kHandle = 7;          // handle squares, widget pixels
constexpr double kReach = 5.0;      // how near an edge grips it, widget pixels

Qt::CursorShape GripCursor(TCropGrip grip) {
  switch (grip) {
    case TCropGrip::Move: return Qt::SizeAllCursor;
    case TCropGrip::Left:
    case TCropGrip::Right: return Qt::SizeHorCursor;
    case TCropGrip::Top:
    case TCropGrip::Bottom: return Qt::SizeVerCursor;
    case TCropGrip::TopLeft:
    case TCropGrip::BottomRight: return Qt::SizeFDiagCursor;
    case TCropGrip::TopRight:
    case TCropGrip::BottomLeft: return Qt::SizeBDiagCursor;
    case TCropGrip::New: break;
  }
  return Qt::CrossCursor;
}

}  // namespace

TCropOverlay::TCropOverlay(QWidget* picture) : QWidget(picture->parentWidget()), picture_(picture) {
  setObjectName("cropOverlay");
  // Tracking lets the cursor follow the grip under the pointer while no button is down.
  setMouseTracking(true);
  setGeometry(picture_->geometry());
  picture_->installEventFilter(this);
}

void TCropOverlay::SetCrop(const QSize& frame, const QRect& crop) {
  frame_ = frame;
  crop_ = crop;
  update();
}

bool TCropOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == picture_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
    setGeometry(picture_->geometry());
    // Raising keeps the overlay above the picture after the picture moves or resizes.
    raise();
  }
  return false;
}

double TCropOverlay::Scale() const {
  // Frame pixels per widget pixel: a 1280-wide frame shown 640 wide gives 2.
  return frame_.isEmpty() || width() == 0 ? 1.0 : double(frame_.width()) / width();
}

QPoint TCropOverlay::ToFrame(const QPointF& point) const {
  const double scale = Scale();
  // The clamp admits the frame's width and height themselves, which are the exclusive right and
  // bottom edges.
  return QPoint(std::clamp(static_cast<int>(std::lround(point.x() * scale)), 0, frame_.width()),
                std::clamp(static_cast<int>(std::lround(point.y() * scale)), 0, frame_.height()));
}

QRectF TCropOverlay::ToWidget(const QRect& rect) const {
  const double scale = Scale();
  return QRectF(rect.left() / scale, rect.top() / scale, rect.width() / scale, rect.height() / scale);
}

// Outside the crop shaded, the crop outlined, a handle on each corner and edge.
void TCropOverlay::paintEvent(QPaintEvent*) {
  if (frame_.isEmpty()) return;
  QPainter painter(this);
  const QRectF kept = ToWidget(crop_);
  QPainterPath shade;
  shade.addRect(rect());
  QPainterPath hole;
  hole.addRect(kept);
  painter.fillPath(shade.subtracted(hole), QColor(0, 0, 0, 120));
  painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
  // Shrinking by one pixel keeps the right and bottom lines inside the kept area.
  painter.drawRect(kept.adjusted(0, 0, -1, -1));
  painter.setPen(Qt::black);
  painter.setBrush(Qt::white);
  const double xs[] = {kept.left(), kept.center().x(), kept.right()};
  const double ys[] = {kept.top(), kept.center().y(), kept.bottom()};
  for (double x : xs)
    for (double y : ys)
      if (x != xs[1] || y != ys[1]) painter.drawRect(QRectF(x - kHandle / 2.0, y - kHandle / 2.0, kHandle, kHandle));
}

void TCropOverlay::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || frame_.isEmpty()) return;
  dragging_ = true;
  const double scale = Scale();
  // The reach is scaled too, so 5 widget pixels at scale 2 grip within 10 frame pixels.
  grip_ = GripAt(crop_, event->position() * scale, kReach * scale, frame_);
  from_ = ToFrame(event->position());
  // Each move redraws from the crop as it was at the press, not from the previous move.
  start_ = crop_;
}

void TCropOverlay::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) {
    const double scale = Scale();
    setCursor(GripCursor(GripAt(crop_, event->position() * scale, kReach * scale, frame_)));
    return;
  }
  crop_ = DragCrop(start_, grip_, from_, ToFrame(event->position()), frame_, aspect_);
  update();
}

void TCropOverlay::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_ || event->button() != Qt::LeftButton) return;
  dragging_ = false;
  crop_ = DragCrop(start_, grip_, from_, ToFrame(event->position()), frame_, aspect_);
  update();
  // A click without a drag leaves the crop as it was.
  if (grip_ == TCropGrip::New && ToFrame(event->position()) == from_) {
    crop_ = start_;
    return;
  }
  if (crop_ != start_) emit CropDrawn(crop_);
}
