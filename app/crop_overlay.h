// Drawing the crop on the preview: a layer over the preview picture (which
// shows the whole frame meanwhile) that shades what the crop cuts away, marks
// the kept rectangle with eight handles, and lets the mouse draw a new
// rectangle, drag an edge or a corner, or move it. The rectangle is kept in
// the frame's pixels; a finished drag reports it once (CropDrawn), so each
// drag is one undoable edit and the crop numbers follow it.
#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>

#include "app/crop_geometry.h"

class TCropOverlay : public QWidget {
  Q_OBJECT

 public:
  // Lies over `picture` and follows its place and size.
  explicit TCropOverlay(QWidget* picture);

  // The frame's size and the crop rectangle inside it, in its pixels.
  void SetCrop(const QSize& frame, const QRect& crop);
  QRect Crop() const { return crop_; }
  // Keeps the width `aspect` times the height while drawing; 0 for any shape.
  void SetAspect(double aspect) { aspect_ = aspect; }

 signals:
  void CropDrawn(QRect crop);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Frame pixels per widget pixel, and the conversions both ways.
  double Scale() const;
  QPoint ToFrame(const QPointF& point) const;
  QRectF ToWidget(const QRect& rect) const;

  QWidget* picture_;
  QSize frame_;
  QRect crop_;
  double aspect_ = 0.0;
  bool dragging_ = false;
  TCropGrip grip_ = TCropGrip::New;
  QPoint from_;
  QRect start_;
};
