// The window's spin edit: a text field with up and down arrows whose value is
// the text read as a decimal integer. Only digits (and a minus sign where the
// range goes below 0) can be typed.
//  - Text that is not a number reads as the minimum.
//  - The arrows step by the increment and stay within the range.
//  - Typed text is brought into the range only when the field loses the
//    focus; until then the typed number is the value.
//  - Change() fires for every change of the text, keystrokes included.
// A spin edit made "positive only" reads a typed number of 0 or less as its
// minimum, so a value it hands out can safely divide.
#pragma once

#include <QLineEdit>
#include <QWidget>
#include <optional>

class QToolButton;

class TSpinEdit : public QWidget {
  Q_OBJECT

 public:
  explicit TSpinEdit(QWidget* parent = nullptr);

  void SetRange(int minValue, int maxValue);
  void SetIncrement(int increment) { increment_ = increment; }
  void SetPositiveOnly(bool positiveOnly) { positiveOnly_ = positiveOnly; }
  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  int Increment() const { return increment_; }

  int Value() const;
  void SetValue(int value);
  QString Text() const { return edit_->text(); }
  void SetText(const QString& text) { edit_->setText(text); }
  QLineEdit* Editor() const { return edit_; }

  // The arrows, as if clicked.
  void StepUp() { Step(+1); }
  void StepDown() { Step(-1); }

 signals:
  void Change();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Step(int direction);
  void ClampText();

  QLineEdit* edit_;
  QToolButton* up_;
  QToolButton* down_;
  int min_ = 0;
  int max_ = 100;
  int increment_ = 1;
  bool positiveOnly_ = false;
};

// The text of a spin edit read as a decimal integer (blanks around it, a sign,
// digits); nothing when it is not one or does not fit in 32 bits.
std::optional<int> ParseDecimal(const QString& text);
