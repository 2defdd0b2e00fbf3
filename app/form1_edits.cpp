// The option controls as views of the frame model: each change of a control
// becomes an undoable edit of the model, and every change of the model (an
// edit, an undo, a redo, a new capture) is shown on the controls, the frame
// list and the preview.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>

#include "app/dialogs.h"
#include "app/form1.h"
#include "app/spin_edit.h"

namespace {

void ShowValue(TSpinEdit* spin, int value) {
  // A spin edit being typed in keeps its text while it reads as the model's
  // value ("" reads as the minimum, "025" as 25).
  if (spin->Value() == value) return;
  // Blocked so that setting the value does not emit Change and turn the model's own value into a
  // new edit.
  const QSignalBlocker quiet(spin);
  spin->SetValue(value);
}

void ShowChoice(QRadioButton* first, QRadioButton* second, bool firstChosen) {
  // Both buttons are blocked because checking one can uncheck the other, and that would make the
  // second one emit too.
  const QSignalBlocker quietFirst(first);
  const QSignalBlocker quietSecond(second);
  (firstChosen ? first : second)->setChecked(true);
}

void ShowIndex(QComboBox* box, int index) {
  const QSignalBlocker quiet(box);
  box->setCurrentIndex(index);
}

// The order box lists Forward, Reverse and PingPong at indices 0, 1 and 2. OrderAt maps back, and
// any other index, such as -1 for an empty box, gives Forward.
int OrderIndex(TFrameOrder order) {
  switch (order) {
    case TFrameOrder::Reverse: return 1;
    case TFrameOrder::PingPong: return 2;
    case TFrameOrder::Forward: break;
  }
  return 0;
}

TFrameOrder OrderAt(int index) {
  switch (index) {
    case 1: return TFrameOrder::Reverse;
    case 2: return TFrameOrder::PingPong;
    default: return TFrameOrder::Forward;
  }
}

QIcon ColourSwatch(uint32_t rgb) {
  QPixmap swatch(14, 14);
  // QColor::fromRgb ignores the alpha byte, so the 24-bit caption colour fills the swatch opaque.
  swatch.fill(QColor::fromRgb(rgb));
  return QIcon(swatch);
}

// Compares only what RefreshPreview draws: crop, zoom, round corners and caption. A change of
// grayscale, dithering or size therefore leaves the preview alone.
bool SamePreview(const TWindowOptions& a, const TWindowOptions& b) {
  return a.cropLeft == b.cropLeft && a.cropRight == b.cropRight && a.cropTop == b.cropTop &&
         a.cropBottom == b.cropBottom && a.zoomPercent == b.zoomPercent && a.roundCorners == b.roundCorners &&
         SameCaption(a.caption, b.caption);
}

}  // namespace

void TForm1::EditOption(const QString& text, const std::function<void(TWindowOptions&)>& change, TEditKey merge) {
  // ShowModel sets this while it pushes the model's values into the controls. Any control signal
  // that gets through then is dropped here, so showing the model never records an edit.
  if (showingModel_) return;
  // The change is given only the options part of the edited state; the frame list is edited
  // through model_->Edit directly.
  model_->Edit(text, [&change](TAnimationEdits& s) { change(s.options); }, merge);
}

void TForm1::ConnectEdits() {
  // Every change of the model, whether an edit, undo, redo or capture, is redrawn through
  // ShowModel. FolderReleased deletes a capture's frame folder once the model lets it go.
  connect(model_, &TFrameModel::Changed, this, [this] { RunHandler(this, [this] { ShowModel(); }); });
  connect(model_, &TFrameModel::FolderReleased, this,
          [this](const std::string& folder) { DropCaptureFolder(TFrameFolder(folder)); });
  using TSetter = std::function<void(TWindowOptions&, int)>;
  auto spin = [this](TSpinEdit* edit, const QString& text, TEditKey key, const TSetter& set) {
    // The value is read when Change fires and applied inside one edit under the field's key, so
    // each field's changes go to the model with a key of their own.
    connect(edit, &TSpinEdit::Change, this, [this, edit, text, key, set] {
      // A field emptied while typing keeps the value it had until a number comes.
      if (edit->Text().trimmed().isEmpty()) return;
      const int value = edit->Value();
      RunHandler(this, [&] { EditOption(text, [&](TWindowOptions& o) { set(o, value); }, key); });
    });
  };
  spin(cropTopEdit_, "Crop Top", TEditKey::CropTop, [](TWindowOptions& o, int v) { o.cropTop = v; });
  spin(cropRightEdit_, "Crop Right", TEditKey::CropRight, [](TWindowOptions& o, int v) { o.cropRight = v; });
  spin(cropBottomEdit_, "Crop Bottom", TEditKey::CropBottom, [](TWindowOptions& o, int v) { o.cropBottom = v; });
  spin(cropLeftEdit_, "Crop Left", TEditKey::CropLeft, [](TWindowOptions& o, int v) { o.cropLeft = v; });
  spin(zoomEdit_, "Zoom", TEditKey::Zoom, [](TWindowOptions& o, int v) { o.zoomPercent = v; });
  auto click = [this](QAbstractButton* button, const QString& text, const std::function<void(TWindowOptions&)>& change) {
    connect(button, &QAbstractButton::clicked, this, [this, text, change] {
      RunHandler(this, [&] { EditOption(text, change); });
    });
  };
  // The checkbox has already toggled when clicked fires, so its state at that moment is the new
  // value.
  click(roundCornersCheck_, "Round Corners", [this](TWindowOptions& o) { o.roundCorners = roundCornersCheck_->isChecked(); });
  click(grayScaleRadio_, "GrayScale", [](TWindowOptions& o) { o.grayscale = true; });
  click(colours256Radio_, "256Colors", [](TWindowOptions& o) { o.grayscale = false; });
  click(nearestRadio_, "Nearest", [](TWindowOptions& o) { o.floydSteinberg = false; });
  click(floydSteinbergRadio_, "FloydSteinberg", [](TWindowOptions& o) { o.floydSteinberg = true; });
  click(bestQualityRadio_, "Best Quality", [](TWindowOptions& o) { o.smallerSize = false; });
  // Frames that repeat their predecessor compress better without dithering
  // noise, so "Smaller Size" also selects "Nearest".
  click(smallerSizeRadio_, "Smaller Size", [](TWindowOptions& o) {
    o.smallerSize = true;
    o.floydSteinberg = false;
  });

  // Speed and order belong to the frame list, not the options. They therefore call model_->Edit
  // directly and check showingModel_ themselves.
  connect(speedEdit_, &TSpinEdit::Change, this, [this] {
    if (showingModel_) return;
    const int speed = speedEdit_->Value();
    RunHandler(this, [&] {
      model_->Edit("Speed", [speed](TAnimationEdits& s) { s.list.speed_percent = speed; }, TEditKey::Speed);
    });
  });
  connect(orderBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (showingModel_) return;
    RunHandler(this, [&] { model_->Edit("Order", [index](TAnimationEdits& s) { s.list.order = OrderAt(index); }); });
  });
  connect(captionEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // The text is converted before RunHandler, and the lambdas capture it by reference, which
    // works because the edit runs synchronously within this handler.
    const std::string utf8 = text.toStdString();
    RunHandler(this, [&] { EditOption("Caption", [&](TWindowOptions& o) { o.caption.text = utf8; }, TEditKey::CaptionText); });
  });
  spin(captionSizeEdit_, "Caption Size", TEditKey::CaptionSize, [](TWindowOptions& o, int v) { o.caption.size = v; });
  connect(captionPositionBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Index 1 puts the caption at the top; every other index puts it at the bottom.
    RunHandler(this, [&] { EditOption("Caption Position", [index](TWindowOptions& o) { o.caption.top = index == 1; }); });
  });
  connect(captionColourButton_, &QToolButton::clicked, this, [this] {
    const QColor now = QColor::fromRgb(Options().caption.colour);
    if (const std::optional<QColor> colour = Dialogs().ChooseColour(this, now)) {
      const uint32_t rgb = colour->rgb() & 0xFFFFFF;
      RunHandler(this, [&] { EditOption("Caption Colour", [rgb](TWindowOptions& o) { o.caption.colour = rgb; }); });
    }
  });
  ConnectCaptionControls();
}

void TForm1::ShowModel() {
  // A different folder means the state belongs to another capture, for example after an undo
  // across a capture. Its frames and reference frame are set up before the controls are shown.
  if (model_->State().folder != listFolder_) ShowOtherFrames();
  // The flag covers only the controls and the frame list; the title and the preview are drawn
  // after it is cleared.
  showingModel_ = true;
  ShowOptions();
  ShowFrames();
  showingModel_ = false;
  ShowTitle();
  // The preview follows the options it draws; a change of the frame list
  // leaves the preview (and an animation playing in it) alone.
  if (!previewDrawn_ || !SamePreview(previewOptions_, Options())) RefreshPreview();
}

void TForm1::ShowOptions() {
  const TAnimationEdits& state = model_->State();
  const TWindowOptions& o = state.options;
  ShowValue(cropTopEdit_, o.cropTop);
  ShowValue(cropRightEdit_, o.cropRight);
  ShowValue(cropBottomEdit_, o.cropBottom);
  ShowValue(cropLeftEdit_, o.cropLeft);
  ShowValue(zoomEdit_, o.zoomPercent);
  {
    const QSignalBlocker quiet(roundCornersCheck_);
    roundCornersCheck_->setChecked(o.roundCorners);
  }
  ShowChoice(grayScaleRadio_, colours256Radio_, o.grayscale);
  ShowChoice(floydSteinbergRadio_, nearestRadio_, o.floydSteinberg);
  ShowChoice(smallerSizeRadio_, bestQualityRadio_, o.smallerSize);
  ShowValue(speedEdit_, state.list.speed_percent);
  ShowIndex(orderBox_, OrderIndex(state.list.order));
  // The text is replaced only when it differs, so text being typed, and its cursor, stay as they
  // are.
  if (captionEdit_->text().toStdString() != o.caption.text) {
    const QSignalBlocker quiet(captionEdit_);
    captionEdit_->setText(QString::fromStdString(o.caption.text));
  }
  ShowValue(captionSizeEdit_, o.caption.size);
  captionColourButton_->setIcon(ColourSwatch(o.caption.colour));
  ShowIndex(captionPositionBox_, o.caption.top ? 1 : 0);
  ShowCaptionControls();
  // Places the crop rectangle from the crop numbers, so numbers typed into the crop fields move
  // the rectangle.
  ShowCropDrawing();
}
