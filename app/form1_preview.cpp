// The preview's scale (fit the box, or a fixed scale that scrolls) and the
// GIF's size: expected from a few sample frames shortly after each change,
// the real one once the animation is built.
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QWheelEvent>
#include <functional>

#include "app/animation_view.h"
#include "app/form1.h"
#include "app/size_estimate_worker.h"

namespace {

// The scales offered, 0 standing for "fit the box".
constexpr struct {
  const char* text;
  double scale;
} kScales[] = {{"Fit", 0.0}, {"50 %", 0.5}, {"100 %", 1.0}, {"200 %", 2.0}, {"400 %", 4.0}};

// Waits this long after the last change before sampling the size, so a run
// of keystrokes samples once.
constexpr int kEstimateDelayMs = 600;

// One notch of a mouse wheel; touchpads send smaller steps that add up to it.
constexpr int kWheelNotch = 120;

// Ctrl and the wheel over the watched widget zoom, as in picture viewers:
// each notch up is one step larger, each notch down one step smaller. The
// wheel without Ctrl scrolls as before.
class TCtrlWheelZoom : public QObject {
 public:
  TCtrlWheelZoom(QWidget* watched, std::function<void(int)> step) : QObject(watched), step_(std::move(step)) {
    watched->installEventFilter(this);
  }

 private:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (!(wheel->modifiers() & Qt::ControlModifier)) return false;
    turned_ += wheel->angleDelta().y();
    const int notches = turned_ / kWheelNotch;
    turned_ -= notches * kWheelNotch;
    if (notches != 0) step_(notches);
    return true;
  }

  std::function<void(int)> step_;
  int turned_ = 0;  // the part of a notch turned so far
};

}  // namespace

// The scale `steps` away from the one shown: each step goes to the nearest
// scale of the box that shows the picture larger (or smaller), "Fit" counted
// at the scale it fits the box at; where "Fit" and a fixed scale show the
// same size, the fixed one. Stays at the ends.
void TForm1::StepPreviewScale(int steps) {
  if (animation_->PictureSize().isEmpty()) return;
  const double fitted = animation_->FitScale(previewBox_->viewport()->size());
  auto shown = [&](int item) {
    const double scale = previewZoomBox_->itemData(item).toDouble();
    return scale == 0.0 ? fitted : scale;
  };
  constexpr double kSame = 1e-6;
  int item = previewZoomBox_->currentIndex();
  for (; steps != 0; steps += steps > 0 ? -1 : 1) {
    const double direction = steps > 0 ? 1.0 : -1.0;
    int next = -1;
    for (int i = 0; i < previewZoomBox_->count(); ++i) {
      const double gap = (shown(i) - shown(item)) * direction;
      if (gap <= kSame) continue;
      const double best = next < 0 ? 0.0 : (shown(next) - shown(item)) * direction;
      const bool fitBefore = previewZoomBox_->itemData(next < 0 ? i : next).toDouble() == 0.0;
      if (next < 0 || gap < best - kSame || (gap < best + kSame && fitBefore)) next = i;
    }
    if (next < 0) break;
    item = next;
  }
  previewZoomBox_->setCurrentIndex(item);
}

void TForm1::BuildPreviewControls() {
  previewZoomBox_ = new QComboBox(animationPage_);
  previewZoomBox_->setObjectName("previewZoomBox");
  for (const auto& scale : kScales) previewZoomBox_->addItem(scale.text, scale.scale);
  previewZoomBox_->setGeometry(576, 349, 97, 19);
  previewZoomBox_->setToolTip("Fit the preview to its box, or show it at a scale and scroll");
  connect(previewZoomBox_, &QComboBox::currentIndexChanged, this,
          [this](int index) { animation_->SetScale(previewZoomBox_->itemData(index).toDouble()); });
  new TCtrlWheelZoom(previewBox_->viewport(), [this](int steps) { StepPreviewScale(steps); });

  gifSizeLabel_ = new QLabel(animationPage_);
  gifSizeLabel_->setObjectName("gifSizeLabel");
  gifSizeLabel_->setGeometry(184, 313, 380, 16);

  sizeEstimate_ = new TSizeEstimateWorker(this, [this](std::optional<uint64_t> bytes) { ShowEstimatedSize(bytes); });
  auto* estimate = sizeEstimateTimer_ = new QTimer(this);
  estimate->setObjectName("sizeEstimateTimer");
  estimate->setSingleShot(true);
  estimate->setInterval(kEstimateDelayMs);
  connect(estimate, &QTimer::timeout, this, [this] { ShowExpectedSize(); });
  // Every change of the frames or the options makes the built size stale.
  connect(model_, &TFrameModel::Changed, estimate, [this, estimate] {
    sizeEstimate_->Cancel();
    gifSizeLabel_->clear();
    if (!FrameList().frames.empty()) estimate->start();
  });
}
