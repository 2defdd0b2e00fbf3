/*
 * Joins a line edit and two auto-repeating arrow buttons into one integer field whose value is
 * never stored: Value() parses the current text with ParseDecimal each time it is asked. Arrow
 * clicks and the Up/Down keys, which the widget's event filter on the editor catches, all go
 * through Step, which reads, adds the increment, clamps and writes the text back. Writing the text
 * fires Change through textChanged. Typed text is clamped only on focus-out, and resizeEvent lays
 * out the three children by hand.
 */
#include "app/spin_edit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <algorithm>
#include <optional>

#include "app/glyphs.h"
#include "app/style.h"

std::optional<int> ParseDecimal(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  for (qsizetype i = 0; i < trimmed.size(); ++i) {
    const QChar c = trimmed[i];
    // A sign counts only in the first place and only with something after it: "+" or "-" alone
    // fails, while "-5" passes.
    const bool sign = i == 0 && (c == u'+' || c == u'-') && trimmed.size() > 1;
    if (!sign && (c < u'0' || c > u'9')) return std::nullopt;
  }
  bool ok = false;
  // toInt reports overflow through ok, so "9999999999" passes the digit check but still gives
  // nothing.
  const int value = trimmed.toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}

TSpinEdit::TSpinEdit(QWidget* parent)
    : QWidget(parent),
      edit_(new QLineEdit(this)),
      up_(new QToolButton(this)),
      down_(new QToolButton(this)) {
  edit_->setObjectName("editor");
  up_->setObjectName("up");
  down_->setObjectName("down");
  up_->setIcon(SpinArrowGlyph(true));
  down_->setIcon(SpinArrowGlyph(false));
  for (QToolButton* arrow : {up_, down_}) {
    arrow->setAutoRepeat(true);
    // With NoFocus, clicking an arrow leaves the focus in the editor, so a click causes no
    // FocusOut clamp.
    arrow->setFocusPolicy(Qt::NoFocus);
    arrow->setIconSize(QSize(7, 4));
  }
  setFocusProxy(edit_);
  edit_->installEventFilter(this);
  connect(edit_, &QLineEdit::textChanged, this, &TSpinEdit::Change);
  connect(up_, &QToolButton::clicked, this, [this] { Step(+1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
  SetRange(min_, max_);
  // The icons are drawn again after each palette change for as long as this widget lives.
  OnPaletteChange(this, [this] {
    up_->setIcon(SpinArrowGlyph(true));
    down_->setIcon(SpinArrowGlyph(false));
  });
}

void TSpinEdit::SetRange(int minValue, int maxValue) {
  min_ = minValue;
  // A maximum below the minimum is raised to it: SetRange(5, 2) gives 5..5.
  max_ = std::max(minValue, maxValue);
  // Typing takes digits only (and a minus sign where the range is negative):
  // "25 0" or "2a" cannot be typed and read as something else.
  const QString pattern = min_ < 0 ? "-?[0-9]{0,9}" : "[0-9]{0,9}";
  edit_->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit_));
}

int TSpinEdit::Value() const {
  const std::optional<int> value = ParseDecimal(edit_->text());
  // The text is not clamped to max_ here, so a typed 500 in 0..100 reads as 500 until focus-out.
  if (!value) return min_;
  if (positiveOnly_ && *value <= 0) return min_;
  return *value;
}

void TSpinEdit::SetValue(int value) { edit_->setText(QString::number(value)); }

void TSpinEdit::Step(int direction) {
  // The sum is taken in long long so it cannot overflow int: at 95 in 0..100 with increment 10, Up
  // gives 105, clamped to 100.
  const long long next = static_cast<long long>(Value()) + static_cast<long long>(direction) * increment_;
  SetValue(static_cast<int>(std::clamp<long long>(next, min_, max_)));
}

void TSpinEdit::ClampText() {
  const std::optional<int> value = ParseDecimal(edit_->text());
  const int clamped = value ? std::clamp(*value, min_, max_) : min_;
  // Text is written only when it changes, so leaving an in-range field fires no Change.
  if (!value || *value != clamped) SetValue(clamped);
}

bool TSpinEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_) {
    if (event->type() == QEvent::FocusOut) {
      ClampText();
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Up || key == Qt::Key_Down) {
        Step(key == Qt::Key_Up ? +1 : -1);
        // Returning true consumes the key, so the editor never receives it.
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TSpinEdit::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int arrowWidth = 13;
  const int h = height();
  edit_->setGeometry(0, 0, width() - arrowWidth, h);
  up_->setGeometry(width() - arrowWidth, 0, arrowWidth, h / 2);
  // The lower arrow takes the odd pixel: at a height of 21, up gets 10 and down gets 11.
  down_->setGeometry(width() - arrowWidth, h / 2, arrowWidth, h - h / 2);
}
