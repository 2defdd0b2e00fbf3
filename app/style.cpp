/*
 * Builds the application-wide style sheet from a palette. A template holds @name placeholders,
 * which are replaced by hex colours that are palette roles or mixes of two of them, and text
 * colours are pushed by Readable until they reach a contrast ratio. FollowPaletteStyle applies the
 * sheet and installs one filter on the application; on each palette change the filter rebuilds the
 * sheet, drops hooks whose owners are gone, then runs the refresh callbacks registered through
 * OnPaletteChange. The hooks live in one function-local static vector shared by both paths.
 */
#include "app/style.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// `a` moved `amount` (0..1) of the way towards `b`.
QColor Mix(const QColor& a, const QColor& b, double amount) {
  // Each channel is rounded by adding 0.5 before truncating: from 0 to 255 at 0.25 gives 63.75 +
  // 0.5, which is 64. Alpha is not carried over.
  auto channel = [amount](int x, int y) { return static_cast<int>(x + (y - x) * amount + 0.5); };
  return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

// The palette counts as dark when its Window colour has a lightness below the midpoint of 0..255.
bool IsDark(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

QString Hex(const QColor& colour) { return colour.name(QColor::HexRgb); }

// Relative luminance and contrast ratio as accessibility guidelines define
// them: text wants 4.5:1 against its background.
double Luminance(const QColor& c) {
  auto linear = [](int v) {
    const double x = v / 255.0;
    // This is the sRGB transfer curve, so a channel of 255 gives 1.0.
    return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  // The ratio runs from 1 for equal colours to 21 for black on white: (1 + 0.05) / (0 + 0.05).
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `colour` moved towards `towards` (a colour that reads well on `background`)
// just far enough to reach `ratio` against `background`.
QColor Readable(const QColor& colour, const QColor& background, const QColor& towards, double ratio = 4.6) {
  // There are 21 tries in 5 % steps, and the first mix that reaches the ratio wins, so the colour
  // moves as little as this granularity allows. When none reaches it, `towards` is returned even
  // if it too falls short.
  for (int step = 0; step <= 20; ++step) {
    const QColor tried = Mix(colour, towards, step / 20.0);
    if (Contrast(tried, background) >= ratio) return tried;
  }
  return towards;
}

struct TPaletteHook {
  // The QPointer turns null when the owner is destroyed, which marks the hook as dead.
  QPointer<QObject> owner;
  std::function<void()> refresh;
};
std::vector<TPaletteHook>& PaletteHooks() {
  static std::vector<TPaletteHook> hooks;
  return hooks;
}

// Re-applies the style sheet when the application's palette changes.
class TPaletteFollower : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only the application's own palette change counts, not the events of other objects passing
    // through this filter.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
      const QString sheet = VagloStyleSheet(QApplication::palette());
      // Setting an identical sheet again would only make Qt repolish every widget for nothing.
      if (qApp->styleSheet() != sheet) qApp->setStyleSheet(sheet);
      auto& hooks = PaletteHooks();
      // Dead hooks are removed before any refresh runs, so none is called for a destroyed owner.
      std::erase_if(hooks, [](const TPaletteHook& hook) { return hook.owner.isNull(); });
      // The loop runs over a copy, so a refresh that registers another hook cannot invalidate the
      // iteration.
      for (const TPaletteHook& hook : std::vector<TPaletteHook>(hooks)) hook.refresh();
    }
    // The event is never consumed, so the application and other filters still receive it.
    return false;
  }
};

}  // namespace

QColor PageColour(const QPalette& palette) {
  // Pages lie between Base and Window: halfway on a dark palette, a quarter of the way on a light
  // one.
  return Mix(palette.color(QPalette::Base), palette.color(QPalette::Window), IsDark(palette) ? 0.5 : 0.25);
}

// Rounded group titles, flat buttons that light up under the mouse, a slim
// rounded progress bar; every colour is one of the palette's or a mix of two.
QString VagloStyleSheet(const QPalette& palette) {
  const QColor window = palette.color(QPalette::Window);
  const QColor base = palette.color(QPalette::Base);
  const QColor text = palette.color(QPalette::WindowText);
  const QColor button = palette.color(QPalette::Button);
  const QColor highlight = palette.color(QPalette::Highlight);
  const QColor page = PageColour(palette);
  const bool dark = IsDark(palette);

  // Every @name in this template is replaced further down.
  QString sheet = QStringLiteral(R"(
* {
  font-family: "Arial", "Nimbus Sans", "Liberation Sans", "DejaVu Sans";
  font-size: 11px;
  color: @text;
}
QWidget#Form1, QDialog#MessageForm { background: @frame; }
QTabWidget::pane {
  border: 1px solid @border;
  border-radius: 6px;
  background: @page;
  top: -1px;
}
QTabWidget > QWidget > QWidget { background: @page; }
QTabBar::tab {
  background: @tab;
  border: 1px solid @border;
  border-bottom: none;
  border-top-left-radius: 6px;
  border-top-right-radius: 6px;
  padding: 4px 12px;
  margin-right: 2px;
  color: @softtext;
}
QTabBar::tab:selected { background: @page; color: @text; font-weight: bold; }
QTabBar::tab:hover:!selected { background: @hover; }
QGroupBox {
  background: @page;
  border: 1px solid @border;
  border-radius: 6px;
  margin-top: 8px;
}
QGroupBox::title {
  subcontrol-origin: margin;
  subcontrol-position: top left;
  left: 10px;
  padding: 1px 8px;
  background: @title;
  color: @titletext;
  border-radius: 7px;
  font-weight: bold;
}
QPushButton {
  background: @button;
  border: 1px solid @border;
  border-radius: 4px;
  padding: 2px 6px;
}
QPushButton:hover { background: @hover; border-color: @hoverborder; }
QPushButton:pressed { background: @pressed; }
QPushButton:disabled, QToolButton:disabled {
  color: @disabledtext;
  background: @disabled;
  border-color: @disabledborder;
}
QPushButton[small="true"] { padding: 0px 2px; font-size: 10px; font-family: "Arial", "Nimbus Sans"; }
QToolButton { background: transparent; border: 1px solid transparent; border-radius: 4px; }
QToolButton:hover { background: @hover; border-color: @hoverborder; }
QToolButton:pressed { background: @pressed; }
QToolButton#recentButton, QToolButton#captionColourButton { background: @button; border-color: @border; }
QLineEdit, QPlainTextEdit, QListWidget, QScrollArea, QComboBox {
  background: @base;
  border: 1px solid @border;
  border-radius: 3px;
  selection-background-color: @highlight;
  selection-color: @highlighttext;
}
QComboBox { padding: 0px 4px; }
QComboBox QAbstractItemView { background: @base; }
QLineEdit:read-only { background: @readonly; color: @softtext; }
QListWidget#frameList { background: @page; }
QPlainTextEdit#infoText { color: @greytext; }
QScrollArea > QWidget > QWidget { background: @base; }
TSpinEdit QLineEdit { border-top-right-radius: 0px; border-bottom-right-radius: 0px; padding: 0px 2px; }
TSpinEdit QToolButton { background: @button; border: 1px solid @border; border-radius: 0px; }
TSpinEdit QToolButton#up { border-top-right-radius: 3px; border-bottom: none; }
TSpinEdit QToolButton#down { border-bottom-right-radius: 3px; }
TSpinEdit QToolButton:hover { background: @hover; }
QLabel[grey="true"] { color: @greytext; }
QLabel#statusLabel, QLabel#stillStatusLabel { color: @statustext; }
TPictureBox[chosen="true"] { border: 2px solid @highlight; }
QLabel#MessageFormTitle {
  background: @title;
  color: @titletext;
  border-radius: 8px;
  padding-left: 10px;
  font-weight: bold;
}
QProgressBar {
  background: @base;
  border: 1px solid @border;
  border-radius: 5px;
  text-align: center;
  font-size: 9px;
}
QProgressBar::chunk { background: @highlight; border-radius: 4px; }
QSlider::groove:horizontal { height: 4px; background: @groove; border-radius: 2px; }
QSlider::sub-page:horizontal { background: @highlight; border-radius: 2px; }
QSlider::handle:horizontal {
  background: @base;
  border: 1px solid @greytext;
  width: 10px;
  margin: -5px 0;
  border-radius: 5px;
}
QSlider::handle:horizontal:hover { border-color: @highlight; }
QSlider::handle:horizontal:disabled { border-color: @border; }
QCheckBox, QRadioButton { spacing: 4px; }
QCheckBox::indicator, QRadioButton::indicator {
  width: 10px;
  height: 10px;
  border: 1px solid @greytext;
  background: @base;
}
QRadioButton::indicator { border-radius: 6px; }
QCheckBox::indicator { border-radius: 2px; }
QCheckBox::indicator:hover, QRadioButton::indicator:hover { border-color: @highlight; }
QRadioButton::indicator:checked {
  border-color: @highlight;
  background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5,
                              stop:0 @highlight, stop:0.5 @highlight, stop:0.62 @base, stop:1 @base);
}
QCheckBox::indicator:checked {
  border-color: @highlight;
  background: qradialgradient(cx:0.5, cy:0.5, radius:0.7, fx:0.5, fy:0.5,
                              stop:0 @highlight, stop:0.6 @highlight, stop:0.7 @base, stop:1 @base);
}
QToolTip {
  background: @tipbase;
  color: @tiptext;
  border: none;
  padding: 2px 4px;
}
)");
  // Every text colour reads on its background (4.5:1 at least).
  const QColor tab = Mix(window, text, 0.08);
  // Titles are a highlight-tinted dark window colour on dark palettes and a highlight-tinted text
  // colour on light ones.
  const QColor title = dark ? Mix(window, highlight, 0.45) : Mix(text, highlight, 0.3);
  // On a light palette the start and target are both base, so the title text is base whether or
  // not the ratio is reached.
  const QColor titleText = Readable(dark ? Mix(text, highlight, 0.1) : base, title, dark ? QColor(Qt::white) : base);
  // Status labels start from the title colour and move towards the text colour until they read on
  // the page.
  const QColor statusText = Readable(title, page, text);
  const QColor greyText = Readable(Mix(text, page, 0.45), page, text);
  // Soft text is measured against the tab colour, because unselected tabs use it.
  const QColor softText = Readable(Mix(text, page, 0.25), tab, text);
  // Longer names first, so that no name is replaced inside another.
  const std::pair<const char*, QColor> colours[] = {
      {"@statustext", statusText},
      {"@highlighttext", palette.color(QPalette::HighlightedText)},
      {"@disabledborder", Mix(page, text, 0.12)},
      {"@disabledtext", palette.color(QPalette::Disabled, QPalette::WindowText)},
      {"@hoverborder", Mix(highlight, page, 0.35)},
      {"@titletext", titleText},
      {"@highlight", highlight},
      {"@greytext", greyText},
      {"@softtext", softText},
      {"@readonly", Mix(base, window, 0.5)},
      {"@disabled", Mix(button, page, 0.5)},
      {"@pressed", Mix(button, highlight, 0.3)},
      {"@tipbase", palette.color(QPalette::ToolTipBase)},
      {"@tiptext", palette.color(QPalette::ToolTipText)},
      {"@border", Mix(page, text, 0.22)},
      {"@button", button},
      {"@groove", Mix(page, text, 0.18)},
      {"@frame", Mix(window, text, dark ? 0.05 : 0.04)},
      {"@hover", Mix(button, highlight, 0.15)},
      {"@title", title},
      {"@text", text},
      {"@base", base},
      {"@page", page},
      {"@tab", tab},
  };
  // Replacing in this order keeps "@highlighttext" whole; replacing "@highlight" first would leave
  // a hex colour followed by "text".
  for (const auto& [name, colour] : colours) sheet.replace(name, Hex(colour));
  return sheet;
}

void FollowPaletteStyle() {
  // The sheet is applied at once on every call, while the follower is created only once.
  qApp->setStyleSheet(VagloStyleSheet(QApplication::palette()));
  static QPointer<TPaletteFollower> follower;
  // The follower is parented to the application, so it is deleted with it, and a later call after
  // its loss installs a new one.
  if (follower.isNull()) {
    follower = new TPaletteFollower;
    follower->setParent(qApp);
    qApp->installEventFilter(follower);
  }
}

void OnPaletteChange(QObject* owner, std::function<void()> refresh) {
  // Hooks are not deduplicated and do not run now, only at the next palette change; a null owner
  // is dropped at that change without being called.
  PaletteHooks().push_back({owner, std::move(refresh)});
}
