/*
 * Shows a frameless, always-on-top dialog over the primary screen that holds a still grab of that
 * screen, and lets the user drag a rectangle on it. A mouse press starts the rectangle, moves
 * redraw it, and release accepts the dialog. PickRegion runs the overlay modally and turns the
 * rectangle from overlay coordinates into screen coordinates. It gives nothing on Esc or when
 * either side is under 2 pixels.
 */
#include "app/region_picker.h"

#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace {

// Shows the frozen desktop, dimmed outside the rectangle being dragged.
class TRegionOverlay : public QDialog {
 public:
  TRegionOverlay(QWidget* parent, QScreen* screen)
      : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), screen_(screen) {
    setObjectName("RegionOverlay");
    desktop_ = screen->grabWindow(0);
    setGeometry(screen->geometry());
    setCursor(Qt::CrossCursor);
  }
  QRect Region() const {
    // QRect built from two points includes both corners, and normalized() fixes a drag up or left.
    // For example, (10,20) to (110,70) on a screen at (1920,0) gives 101 x 51 pixels at (1930,20).
    return QRect(start_, end_).normalized().translated(screen_->geometry().topLeft());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawPixmap(0, 0, desktop_);
    painter.fillRect(rect(), QColor(0, 0, 0, 96));
    // accepted_ keeps the choice painted after release, until the dialog is gone.
    if (dragging_ || accepted_) {
      const QRect chosen = QRect(start_, end_).normalized();
      // The chosen part is redrawn from the undimmed grab, so it shows at full brightness.
      painter.drawPixmap(chosen, desktop_, chosen);
      painter.setPen(QPen(Qt::red, 1, Qt::DashLine));
      // The -1 shrink keeps the dashed outline inside the chosen pixels.
      painter.drawRect(chosen.adjusted(0, 0, -1, -1));
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    start_ = end_ = event->position().toPoint();
    dragging_ = true;
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    end_ = event->position().toPoint();
    update();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    end_ = event->position().toPoint();
    dragging_ = false;
    accepted_ = true;
    accept();
  }
  void keyPressEvent(QKeyEvent* event) override {
    // Other keys are swallowed, so Enter cannot close the overlay without a rectangle.
    if (event->key() == Qt::Key_Escape) reject();
  }

 private:
  QScreen* screen_;
  QPixmap desktop_;
  QPoint start_, end_;
  bool dragging_ = false;
  bool accepted_ = false;
};

}  // namespace

std::optional<QRect> PickRegion(QWidget* parent) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return std::nullopt;
  TRegionOverlay overlay(parent, screen);
  overlay.showFullScreen();
  if (overlay.exec() != QDialog::Accepted) return std::nullopt;
  const QRect region = overlay.Region();
  // A plain click gives a 1 x 1 rectangle and is refused here.
  if (region.width() < 2 || region.height() < 2) return std::nullopt;
  return region;
}
