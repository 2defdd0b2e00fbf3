// Drawing the crop: while "Draw" is on, the preview shows the whole frame
// with the crop over it; a finished drag sets the four crop numbers in one
// undoable step, and numbers typed into the crop fields move the rectangle.
#include <QCheckBox>
#include <QGroupBox>
#include <QToolButton>

#include "app/crop_overlay.h"
#include "app/form1.h"
#include "app/media_widgets.h"
#include "platform/bitmap.h"

void TForm1::BuildCropDrawing() {
  cropDrawButton_ = new QToolButton(optionsGroup_);
  cropDrawButton_->setObjectName("cropDrawButton");
  cropDrawButton_->setText("Draw");
  cropDrawButton_->setCheckable(true);
  cropDrawButton_->setGeometry(78, 16, 44, 19);
  // The window's tool buttons are flat glyphs; this one is a switch with a
  // word on it, so it keeps a frame and shows when it is on.
  cropDrawButton_->setStyleSheet(
      "QToolButton { border: 1px solid palette(mid); border-radius: 3px; }"
      "QToolButton:checked { background: palette(highlight); color: palette(highlighted-text); }");
  cropDrawButton_->setToolTip("Draw the crop on the preview: drag a rectangle, its edges or corners, or move it");
  cropRatioCheck_ = new QCheckBox("Ratio", optionsGroup_);
  cropRatioCheck_->setObjectName("cropRatioCheck");
  cropRatioCheck_->setGeometry(126, 17, 58, 18);
  cropRatioCheck_->setToolTip("Keep the crop's width-to-height ratio while drawing");
  cropOverlay_ = new TCropOverlay(preview_);
  cropOverlay_->hide();

  connect(cropDrawButton_, &QToolButton::toggled, this, [this](bool on) {
    RunHandler(this, [&] {
      cropOverlay_->setVisible(on);
      RefreshPreview();
    });
  });
  connect(cropRatioCheck_, &QCheckBox::toggled, this, [this](bool on) {
    const QRect crop = cropOverlay_->Crop();
    cropOverlay_->SetAspect(on && crop.height() > 0 ? double(crop.width()) / crop.height() : 0.0);
  });
  connect(cropOverlay_, &TCropOverlay::CropDrawn, this, [this](QRect crop) {
    const TCropMargins m = CropMargins(crop, QSize(referenceFrame_->Width(), referenceFrame_->Height()));
    RunHandler(this, [&] {
      EditOption("Crop", [&m](TWindowOptions& o) {
        o.cropLeft = m.left;
        o.cropTop = m.top;
        o.cropRight = m.right;
        o.cropBottom = m.bottom;
      });
    });
  });
}

void TForm1::ShowCropDrawing() {
  const QSize frame(referenceFrame_->Width(), referenceFrame_->Height());
  const TWindowOptions& o = Options();
  cropOverlay_->SetCrop(frame, CropRect({o.cropLeft, o.cropTop, o.cropRight, o.cropBottom}, frame));
}
