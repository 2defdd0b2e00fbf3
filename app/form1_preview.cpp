// The preview's scale (fit the box, or a fixed scale that scrolls) and the
// GIF's size: expected from a few sample frames shortly after each change,
// the real one once the animation is built.
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>

#include "app/animation_view.h"
#include "app/form1.h"

namespace {

// The scales offered, 0 standing for "fit the box".
constexpr struct {
  const char* text;
  double scale;
} kScales[] = {{"Fit", 0.0}, {"50 %", 0.5}, {"100 %", 1.0}, {"200 %", 2.0}, {"400 %", 4.0}};

// Waits this long after the last change before sampling the size, so a run
// of keystrokes samples once.
constexpr int kEstimateDelayMs = 600;

}  // namespace

void TForm1::BuildPreviewControls() {
  previewZoomBox_ = new QComboBox(animationPage_);
  previewZoomBox_->setObjectName("previewZoomBox");
  for (const auto& scale : kScales) previewZoomBox_->addItem(scale.text, scale.scale);
  previewZoomBox_->setGeometry(576, 349, 97, 19);
  previewZoomBox_->setToolTip("Fit the preview to its box, or show it at a scale and scroll");
  connect(previewZoomBox_, &QComboBox::currentIndexChanged, this,
          [this](int index) { animation_->SetScale(previewZoomBox_->itemData(index).toDouble()); });

  gifSizeLabel_ = new QLabel(animationPage_);
  gifSizeLabel_->setObjectName("gifSizeLabel");
  gifSizeLabel_->setGeometry(184, 313, 380, 16);

  auto* estimate = new QTimer(this);
  estimate->setObjectName("sizeEstimateTimer");
  estimate->setSingleShot(true);
  estimate->setInterval(kEstimateDelayMs);
  connect(estimate, &QTimer::timeout, this, [this] { ShowExpectedSize(); });
  // Every change of the frames or the options makes the built size stale.
  connect(model_, &TFrameModel::Changed, estimate, [this, estimate] {
    gifSizeLabel_->clear();
    if (!FrameList().frames.empty()) estimate->start();
  });
}
