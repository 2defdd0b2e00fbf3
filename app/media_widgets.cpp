/*
 * Shows video frames and follows a media graph's position in a track bar. TVideoWindow keeps the
 * latest frame and repaints it scaled to fit on black. TTrackBar draws its own tick marks, thinned
 * so they stay at least 4 pixels apart. TMediaTrackBar polls the graph from a timer and moves its
 * thumb. It seeks the graph when the user moves the thumb. TPictureBox turns left clicks into a
 * signal.
 */
#include "app/media_widgets.h"

#include <QMouseEvent>
#include <QPainter>

#include "capture/video_player.h"

TVideoWindow::TVideoWindow(QWidget* parent) : QWidget(parent) {
  // paintEvent fills the whole widget with black before drawing, so Qt need not clear the
  // background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TVideoWindow::ShowFrame(const QImage& frame) {
  frame_ = frame;
  update();
}

void TVideoWindow::Clear() {
  frame_ = QImage();
  update();
}

void TVideoWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (frame_.isNull()) return;
  // For example, a 640 x 480 frame in an 800 x 400 widget fits as 533 x 400 and is drawn 133
  // pixels from the left.
  const QSize fitted = frame_.size().scaled(size(), Qt::KeepAspectRatio);
  const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, frame_);
}

TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setTickPosition(QSlider::TicksBelow);
}

void TTrackBar::paintEvent(QPaintEvent* event) {
  QSlider::paintEvent(event);
  const int span = maximum() - minimum();
  if (span <= 0 || tickPosition() == QSlider::NoTicks) return;
  // At most one tick every 4 pixels, so long media do not fill the bar.
  const int handle = 10;
  const int usable = width() - handle;
  // Example: 390 usable pixels and a span of 10000 with interval 20 give 0 pixels per tick.
  // Doubling gives 40, 80, then 160, about 6 pixels apart.
  int interval = tickInterval() > 0 ? tickInterval() : span;
  while (static_cast<long long>(usable) * interval / span < 4) interval *= 2;
  QPainter painter(this);
  painter.setPen(QColor(0x9a, 0xa5, 0xb1));
  const int y = height() / 2 + 7;
  for (long long v = 0; v <= span; v += interval) {
    const int x = handle / 2 + static_cast<int>(usable * v / span);
    painter.drawLine(x, y, x, y + 3);
  }
  // The last tick is always drawn at the end, even when the span is not a multiple of the
  // interval.
  const int last = handle / 2 + usable;
  painter.drawLine(last, y, last, y + 3);
}

TMediaTrackBar::TMediaTrackBar(QWidget* parent) : TTrackBar(parent) {
  setTickInterval(20);
  setRange(0, 0);
  setPageStep(10);
  timer_.setInterval(500);
  connect(&timer_, &QTimer::timeout, this, &TMediaTrackBar::Tick);
  connect(this, &QSlider::sliderReleased, this, &TMediaTrackBar::SeekToThumb);
  // Clicks on the groove and the keyboard move the thumb too; they seek at
  // once. A drag seeks when the thumb is let go.
  connect(this, &QSlider::actionTriggered, this, [this](int action) {
    if (action != QAbstractSlider::SliderMove) SeekToThumb();
  });
  timer_.start();
}

void TMediaTrackBar::Tick() {
  // The thumb is left alone while the user holds it, so a drag is not pulled back.
  if (!graph_ || !graph_->Active() || isSliderDown()) return;
  const uint32_t duration = graph_->DurationMs();
  // CurrentPosition() is divided by 10000 to give milliseconds. 25,000,000 becomes 2500 ms, which
  // is thumb step 5.
  const int64_t positionMs = graph_->CurrentPosition() / 10000;
  const uint32_t position = static_cast<uint32_t>(positionMs < 0 ? 0 : positionMs);
  {
    // The blocker keeps these programmatic changes from emitting valueChanged and rangeChanged to
    // listeners.
    const QSignalBlocker block(this);
    setMaximum(static_cast<int>(duration / 500));
    setValue(static_cast<int>(position / 500));
  }
  emit Timer(position, duration);
}

void TMediaTrackBar::SeekToThumb() {
  if (!graph_ || !graph_->Active() || maximum() <= 0) return;
  // Example: stop position 600,000,000, maximum 120 and thumb 30 seek to 150,000,000.
  graph_->SetPosition(graph_->StopPosition() * sliderPosition() / maximum());
}

TPictureBox::TPictureBox(QWidget* parent) : QLabel(parent) {}

void TPictureBox::mousePressEvent(QMouseEvent* event) {
  // The signal fires on the press, before QLabel's own handling.
  if (event->button() == Qt::LeftButton) emit Clicked();
  QLabel::mousePressEvent(event);
}
