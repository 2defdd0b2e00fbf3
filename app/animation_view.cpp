/*
 * Sizes and centres the preview picture inside its canvas, and feeds it either a converted still
 * bitmap or the current screen of a playing GIF. A painter callback counts each painted frame and
 * queues at most one refresh at a time. The refresh draws the animation onto a backdrop-filled
 * surface and copies that surface to the picture. Resizes of the canvas reach Place through the
 * event filter.
 */
#include "app/animation_view.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPalette>
#include <QWidget>
#include <algorithm>

#include "app/bitmap_image.h"
#include "app/media_widgets.h"
#include "app/style.h"
#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

namespace {

// The page colour, under transparent pixels of the first frame.
TColor Backdrop() {
  const QColor page = PageColour(QApplication::palette());
  // Packs the colour with red in the lowest byte, green next and blue above it.
  return static_cast<TColor>(page.red() | page.green() << 8 | page.blue() << 16);
}

}  // namespace

TAnimationView::TAnimationView(TPictureBox* picture, QWidget* canvas) : picture_(picture), canvas_(canvas) {
  canvas_->installEventFilter(this);
}

TAnimationView::~TAnimationView() { Stop(); }

void TAnimationView::Stop() {
  if (!animation_) return;
  // The callback is cleared before the painters stop, so frames they still paint queue no refresh.
  animation_->OnAfterFrame = nullptr;
  animation_->StopAllPainters();
  animation_.reset();
  surface_.reset();
}

void TAnimationView::ShowSize(int width, int height) {
  size_ = QSize(width, height);
  Place();
}

void TAnimationView::SetEnlarge(bool enlarge) {
  enlarge_ = enlarge;
  Place();
}

void TAnimationView::SetScale(double scale) {
  scale_ = scale;
  Place();
}

// At a fixed scale the canvas grows to hold the picture, so the scroll area
// around it scrolls; fitted, the canvas is the box.
void TAnimationView::Place() {
  if (scale_ > 0 && !size_.isEmpty()) {
    // Example: a 640x480 picture at scale 0.5 becomes 320x240, and in a 500x300 canvas it sits at
    // (90, 30).
    const QSize scaled(std::max(1, int(size_.width() * scale_)), std::max(1, int(size_.height() * scale_)));
    canvas_->setMinimumSize(scaled);
    const QSize box = canvas_->size().expandedTo(scaled);
    picture_->setGeometry((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2, scaled.width(),
                          scaled.height());
    return;
  }
  canvas_->setMinimumSize(0, 0);
  const QSize box = canvas_->size();
  if (size_.isEmpty() || box.isEmpty()) {
    picture_->setGeometry(0, 0, size_.width(), size_.height());
    return;
  }
  const double scale = FitScale(box);
  const int width = std::max(1, int(size_.width() * scale));
  const int height = std::max(1, int(size_.height() * scale));
  picture_->setGeometry((box.width() - width) / 2, (box.height() - height) / 2, width, height);
}

double TAnimationView::FitScale(QSize box) const {
  if (size_.isEmpty() || box.isEmpty()) return 1.0;
  // Example: a 640x480 picture in a 1280x960 box fits at 2, which stays at 1 unless enlarging is
  // on.
  const double fit = std::min(double(box.width()) / size_.width(), double(box.height()) / size_.height());
  return enlarge_ ? fit : std::min(1.0, fit);
}

bool TAnimationView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == canvas_ && event->type() == QEvent::Resize) Place();
  // Returning false lets the canvas handle the resize as well.
  return false;
}

void TAnimationView::ShowBitmap(const TBitmap& bitmap) {
  Stop();
  const QPixmap pixmap = BitmapToPixmap(bitmap);
  picture_->setPixmap(pixmap);
  ShowSize(pixmap.width(), pixmap.height());
}

void TAnimationView::ShowAnimation(std::unique_ptr<TGIFImage> animation) {
  Stop();
  // Counting starts again for each animation given.
  framesPainted_ = 0;
  animation_ = std::move(animation);
  if (!animation_ || animation_->Empty()) {
    picture_->setPixmap(QPixmap());
    ShowSize(0, 0);
    return;
  }
  const int width = animation_->Width();
  const int height = animation_->Height();
  surface_ = std::make_unique<TBitmap>(width, height, pf24bit);
  surface_->Canvas()->Brush.Color = Backdrop();
  surface_->Canvas()->FillRect(TRect{0, 0, width, height});
  ShowSize(width, height);
  // Painted frames are copied to the picture from the event loop, not from
  // inside the painter's step (drawing the image there would re-enter it).
  animation_->OnAfterFrame = [this](TObject*) {
    ++framesPainted_;
    QueueRefresh();
  };
  Refresh();
}

void TAnimationView::QueueRefresh() {
  // One queued refresh serves any number of frames painted before the event loop reaches it.
  if (refreshQueued_) return;
  refreshQueued_ = true;
  // The call is tied to this object, so it does not run once the view is destroyed.
  QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection);
}

void TAnimationView::Refresh() {
  refreshQueued_ = false;
  // A refresh queued before Stop finds no animation and does nothing.
  if (!animation_ || !surface_) return;
  // The first draw starts the painter; later ones copy the painter's screen.
  animation_->Draw(surface_->Canvas(), TRect{0, 0, surface_->Width(), surface_->Height()});
  picture_->setPixmap(BitmapToPixmap(*surface_));
}
