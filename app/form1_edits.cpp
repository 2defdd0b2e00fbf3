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
  const QSignalBlocker quiet(spin);
  spin->SetValue(value);
}

void ShowChoice(QRadioButton* first, QRadioButton* second, bool firstChosen) {
  const QSignalBlocker quietFirst(first);
  const QSignalBlocker quietSecond(second);
  (firstChosen ? first : second)->setChecked(true);
}

void ShowIndex(QComboBox* box, int index) {
  const QSignalBlocker quiet(box);
  box->setCurrentIndex(index);
}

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
  swatch.fill(QColor::fromRgb(rgb));
  return QIcon(swatch);
}

bool SamePreview(const TWindowOptions& a, const TWindowOptions& b) {
  return a.crop_left == b.crop_left && a.crop_right == b.crop_right && a.crop_top == b.crop_top &&
         a.crop_bottom == b.crop_bottom && a.zoom_percent == b.zoom_percent && a.round_corners == b.round_corners &&
         a.caption.text == b.caption.text && a.caption.size == b.caption.size && a.caption.colour == b.caption.colour &&
         a.caption.top == b.caption.top;
}

}  // namespace

void TForm1::EditOption(const QString& text, const std::function<void(TWindowOptions&)>& change, TEditKey merge) {
  if (showingModel_) return;
  model_->Edit(text, [&change](TAnimationEdits& s) { change(s.options); }, merge);
}

void TForm1::ConnectEdits() {
  connect(model_, &TFrameModel::Changed, this, [this] { RunHandler(this, [this] { ShowModel(); }); });
  using TSetter = std::function<void(TWindowOptions&, int)>;
  auto spin = [this](TSpinEdit* edit, const QString& text, TEditKey key, const TSetter& set) {
    connect(edit, &TSpinEdit::Change, this, [this, edit, text, key, set] {
      const int value = edit->Value();
      RunHandler(this, [&] { EditOption(text, [&](TWindowOptions& o) { set(o, value); }, key); });
    });
  };
  spin(CorpTop, "Crop Top", TEditKey::CropTop, [](TWindowOptions& o, int v) { o.crop_top = v; });
  spin(CorpRight, "Crop Right", TEditKey::CropRight, [](TWindowOptions& o, int v) { o.crop_right = v; });
  spin(CorpButtom, "Crop Bottom", TEditKey::CropBottom, [](TWindowOptions& o, int v) { o.crop_bottom = v; });
  spin(Corpleft, "Crop Left", TEditKey::CropLeft, [](TWindowOptions& o, int v) { o.crop_left = v; });
  spin(suiSpinEdit4, "Zoom", TEditKey::Zoom, [](TWindowOptions& o, int v) { o.zoom_percent = v; });
  auto click = [this](QAbstractButton* button, const QString& text, const std::function<void(TWindowOptions&)>& change) {
    connect(button, &QAbstractButton::clicked, this, [this, text, change] {
      RunHandler(this, [&] { EditOption(text, change); });
    });
  };
  click(grect, "Round Corners", [this](TWindowOptions& o) { o.round_corners = grect->isChecked(); });
  click(suiRadioButton5, "GrayScale", [](TWindowOptions& o) { o.grayscale = true; });
  click(suiRadioButton2, "256Colors", [](TWindowOptions& o) { o.grayscale = false; });
  click(suiRadioButton4, "Nearest", [](TWindowOptions& o) { o.floyd_steinberg = false; });
  click(suiRadioButton3, "FloydSteinberg", [](TWindowOptions& o) { o.floyd_steinberg = true; });
  click(suiRadioButton8, "Best Quality", [](TWindowOptions& o) { o.smaller_size = false; });
  // Frames that repeat their predecessor compress better without dithering
  // noise, so "Smaller Size" also selects "Nearest".
  click(suiRadioButton7, "Smaller Size", [](TWindowOptions& o) {
    o.smaller_size = true;
    o.floyd_steinberg = false;
  });

  connect(SpeedEdit, &TSpinEdit::Change, this, [this] {
    if (showingModel_) return;
    const int speed = SpeedEdit->Value();
    RunHandler(this, [&] {
      model_->Edit("Speed", [speed](TAnimationEdits& s) { s.list.speed_percent = speed; }, TEditKey::Speed);
    });
  });
  connect(OrderBox, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (showingModel_) return;
    RunHandler(this, [&] { model_->Edit("Order", [index](TAnimationEdits& s) { s.list.order = OrderAt(index); }); });
  });
  connect(CaptionEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
    const std::string utf8 = text.toStdString();
    RunHandler(this, [&] { EditOption("Caption", [&](TWindowOptions& o) { o.caption.text = utf8; }, TEditKey::CaptionText); });
  });
  spin(CaptionSize, "Caption Size", TEditKey::CaptionSize, [](TWindowOptions& o, int v) { o.caption.size = v; });
  connect(CaptionPosition, &QComboBox::currentIndexChanged, this, [this](int index) {
    RunHandler(this, [&] { EditOption("Caption Position", [index](TWindowOptions& o) { o.caption.top = index == 1; }); });
  });
  connect(CaptionColour, &QToolButton::clicked, this, [this] {
    const QColor now = QColor::fromRgb(Options().caption.colour);
    if (const std::optional<QColor> colour = Dialogs().ChooseColour(this, now)) {
      const uint32_t rgb = colour->rgb() & 0xFFFFFF;
      RunHandler(this, [&] { EditOption("Caption Colour", [rgb](TWindowOptions& o) { o.caption.colour = rgb; }); });
    }
  });
}

void TForm1::ShowModel() {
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
  ShowValue(CorpTop, o.crop_top);
  ShowValue(CorpRight, o.crop_right);
  ShowValue(CorpButtom, o.crop_bottom);
  ShowValue(Corpleft, o.crop_left);
  ShowValue(suiSpinEdit4, o.zoom_percent);
  {
    const QSignalBlocker quiet(grect);
    grect->setChecked(o.round_corners);
  }
  ShowChoice(suiRadioButton5, suiRadioButton2, o.grayscale);
  ShowChoice(suiRadioButton3, suiRadioButton4, o.floyd_steinberg);
  ShowChoice(suiRadioButton7, suiRadioButton8, o.smaller_size);
  ShowValue(SpeedEdit, state.list.speed_percent);
  ShowIndex(OrderBox, OrderIndex(state.list.order));
  if (CaptionEdit->text().toStdString() != o.caption.text) {
    const QSignalBlocker quiet(CaptionEdit);
    CaptionEdit->setText(QString::fromStdString(o.caption.text));
  }
  ShowValue(CaptionSize, o.caption.size);
  CaptionColour->setIcon(ColourSwatch(o.caption.colour));
  ShowIndex(CaptionPosition, o.caption.top ? 1 : 0);
}
