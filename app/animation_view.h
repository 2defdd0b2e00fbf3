// What the preview picture shows: either a still picture (the
// crop and zoom preview) or the built animation, which it holds and plays.
// The picture is scaled down to fit its box when it is larger (and up to
// fill it only when enlarging is asked for), keeping its proportions, and
// centred in the box.
//
// The animation plays through the GIF image's own painter: the image is drawn
// onto a surface of its size, which starts a painter thread; every frame the
// painter paints (on the GUI thread, through the synchronisation queue) makes
// the view copy the image's screen onto the picture. GUI thread only.
#pragma once

#include <QObject>
#include <QSize>
#include <memory>

class QWidget;
class TBitmap;
class TGIFImage;
class TPictureBox;

class TAnimationView : public QObject {
 public:
  // `picture` shows the pictures; `canvas` is the scroll area's widget that
  // holds it and follows its size.
  TAnimationView(TPictureBox* picture, QWidget* canvas);
  ~TAnimationView() override;

  // Shows a copy of `bitmap`, stopping an animation that played.
  void ShowBitmap(const TBitmap& bitmap);
  // Takes `animation` and plays it; an animation without frames shows nothing.
  void ShowAnimation(std::unique_ptr<TGIFImage> animation);
  // Stops the animation's painters and waits until they have ended.
  void Stop();
  // Lets the picture grow past its own size to fill the box.
  void SetEnlarge(bool enlarge);
  // Shows the picture at `scale` (1 for its own size), the box scrolling
  // over it; 0 fits it to the box again.
  void SetScale(double scale);

  // The scale fitting the picture to a box of `box` shows it at (1 when
  // there is no picture).
  double FitScale(QSize box) const;
  // The size of what is shown, before any scaling.
  QSize PictureSize() const { return size_; }

  // The animation shown, or null when a still picture (or nothing) is shown.
  TGIFImage* Animation() const { return animation_.get(); }
  // Frames painted since the animation was given (for tests and checks).
  int FramesPainted() const { return framesPainted_; }

 private:
  void QueueRefresh();
  void Refresh();
  void ShowSize(int width, int height);
  void Place();
  bool eventFilter(QObject* watched, QEvent* event) override;

  TPictureBox* picture_;
  QWidget* canvas_;
  std::unique_ptr<TGIFImage> animation_;
  std::unique_ptr<TBitmap> surface_;
  QSize size_;
  bool enlarge_ = false;
  double scale_ = 0.0;  // 0: fit the box
  bool refreshQueued_ = false;
  int framesPainted_ = 0;
};
