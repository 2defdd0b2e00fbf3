// The caption's font, outline and stretch of frames, and the transparent
// corners: controls below the preview that feed the same caption and corner
// options the command line has, each change one undoable step.
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QSignalBlocker>
#include <QToolButton>

#include "app/dialogs.h"
#include "app/form1.h"
#include "app/spin_edit.h"

namespace {

// Outline box entries: automatic, none, then 1..kMaxCaptionOutline pixels.
int OutlineIndex(int outline) { return outline == kAutoCaptionOutline ? 0 : outline + 1; }
// Maps a box index back to an outline value: index 0 gives the automatic value, index 1 gives 0
// (none), and index 3 gives a 2-pixel outline.
int OutlineAt(int index) { return index == 0 ? kAutoCaptionOutline : index - 1; }

// The outline colour; the automatic one (black or white by the text's
// contrast) shows half black, half white.
QIcon Swatch(std::optional<uint32_t> rgb) {
  QImage swatch(14, 14, QImage::Format_RGB32);
  // With no colour, pixels where x + y < 14 are black and the rest white, which splits the square
  // along its diagonal. A chosen colour gets the alpha byte 0xFF ORed in, so the stored 24-bit
  // value shows opaque.
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 14; ++x) swatch.setPixel(x, y, rgb ? 0xFF000000 | *rgb : (x + y < 14 ? 0xFF000000 : 0xFFFFFFFF));
  return QIcon(QPixmap::fromImage(swatch));
}

}  // namespace

void TForm1::ConnectCaptionControls() {
  connect(captionFontBox_, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
    const std::string family = font.family().toStdString();
    RunHandler(this, [&] { EditOption("Caption Font", [&](TWindowOptions& o) { o.caption.family = family; }); });
  });
  connect(captionOutlineBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
    RunHandler(this, [&] { EditOption("Caption Outline", [index](TWindowOptions& o) { o.caption.outline = OutlineAt(index); }); });
  });
  connect(captionOutlineColourButton_, &QToolButton::clicked, this, [this] {
    // The automatic outline colour has no value, so the dialog opens on black.
    const QColor now = QColor::fromRgb(Options().caption.outline_colour.value_or(0));
    if (const std::optional<QColor> colour = Dialogs().ChooseColour(this, now)) {
      // The alpha byte is masked off, so only the 24-bit colour is stored; Swatch adds the alpha
      // back when it draws.
      const uint32_t rgb = colour->rgb() & 0xFFFFFF;
      RunHandler(this, [&] { EditOption("Caption Outline Colour", [rgb](TWindowOptions& o) { o.caption.outline_colour = rgb; }); });
    }
  });
  // Both ends of the caption's frame range share one handler. They differ only in the spin edit,
  // its merge key, and the TCaptionOptions member (a pointer to member) that receives the value.
  const struct {
    TSpinEdit* edit;
    TEditKey key;
    int TCaptionOptions::*frame;
  } stretch[] = {{captionFirstEdit_, TEditKey::CaptionFirst, &TCaptionOptions::first_frame},
                 {captionLastEdit_, TEditKey::CaptionLast, &TCaptionOptions::last_frame}};
  for (const auto& end : stretch) {
    // These are copied into locals and captured by value, because `stretch` lives only until this
    // function returns, long before any Change signal fires.
    TSpinEdit* edit = end.edit;
    const TEditKey key = end.key;
    auto frame = end.frame;
    connect(edit, &TSpinEdit::Change, this, [this, edit, key, frame] {
      if (edit->Text().trimmed().isEmpty()) return;
      const int value = edit->Value();
      // The merge key is passed on, so the first and last frame are each edited under a key of
      // their own.
      RunHandler(this, [&] { EditOption("Caption Frames", [&](TWindowOptions& o) { o.caption.*frame = value; }, key); });
    });
  }
  connect(transparentCornersCheck_, &QCheckBox::clicked, this, [this](bool on) {
    RunHandler(this, [&] { EditOption("Transparent Corners", [on](TWindowOptions& o) { o.transparentCorners = on; }); });
  });
}

void TForm1::ShowCaptionControls() {
  const TWindowOptions& o = Options();
  {
    // Blocked so that showing the model's value does not fire the handler above and record a new
    // edit.
    const QSignalBlocker quiet(captionFontBox_);
    // An empty family shows "Sans Serif" in the box, while the model keeps its empty value.
    captionFontBox_->setCurrentFont(QFont(o.caption.family.empty() ? QString("Sans Serif") : QString::fromStdString(o.caption.family)));
  }
  {
    const QSignalBlocker quiet(captionOutlineBox_);
    captionOutlineBox_->setCurrentIndex(OutlineIndex(o.caption.outline));
  }
  captionOutlineColourButton_->setIcon(Swatch(o.caption.outline_colour));
  for (const auto& [edit, value] : {std::pair{captionFirstEdit_, o.caption.first_frame}, std::pair{captionLastEdit_, o.caption.last_frame}}) {
    // Skipped when the value is already equal, so a field being typed in keeps its text.
    if (edit->Value() == value) continue;
    const QSignalBlocker quiet(edit);
    edit->SetValue(value);
  }
  {
    const QSignalBlocker quiet(transparentCornersCheck_);
    transparentCornersCheck_->setChecked(o.transparentCorners);
  }
  // Transparent corners are a kind of rounded corners.
  transparentCornersCheck_->setEnabled(o.roundCorners);
}
