// The widgets of the player: the video window, the position track bar linked
// to a media graph, and a picture that can be clicked.
#pragma once

#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <cstdint>

class TPlayerGraph;

// Draws the latest video frame, scaled to fit and centred on black.
class TVideoWindow : public QWidget {
  Q_OBJECT

 public:
  explicit TVideoWindow(QWidget* parent = nullptr);
  void ShowFrame(const QImage& frame);
  void Clear();
  const QImage& Frame() const { return frame_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage frame_;
};

// A horizontal track bar that draws its tick marks below the groove (the
// style sheet's groove and handle leave them out).
class TTrackBar : public QSlider {
  Q_OBJECT

 public:
  explicit TTrackBar(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A track bar that follows the graph's position: every 500 ms its maximum
// becomes duration div 500 and its thumb position div 500 (one step is half a
// second), and Timer() reports position and duration in ms. While the thumb is
// held it neither moves nor reports; releasing it seeks the graph to
// stop position x thumb / maximum.
class TMediaTrackBar : public TTrackBar {
  Q_OBJECT

 public:
  explicit TMediaTrackBar(QWidget* parent = nullptr);
  void SetGraph(TPlayerGraph* graph) { graph_ = graph; }
  void SetTimerInterval(int ms) { timer_.setInterval(ms); }
  // One tick of the timer, as if it had fired.
  void Tick();

 signals:
  void Timer(uint32_t positionMs, uint32_t durationMs);

 private:
  void SeekToThumb();

  TPlayerGraph* graph_ = nullptr;
  QTimer timer_;
};

// A picture control: shows a pixmap (stretched or at its own size) and
// reports clicks.
class TPictureBox : public QLabel {
  Q_OBJECT

 public:
  explicit TPictureBox(QWidget* parent = nullptr);

 signals:
  void Clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};
