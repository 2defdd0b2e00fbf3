#include "app/shortcuts.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <vector>

#include "app/form1.h"

namespace {

// Adds " (key)" to the button's tooltip, or makes one of `what`.
void NameKey(QAbstractButton* button, const QString& what, const QKeySequence& key) {
  const QString tip = button->toolTip().isEmpty() ? what : button->toolTip();
  button->setToolTip(tip + " (" + key.toString(QKeySequence::NativeText) + ")");
}

QShortcut* Key(TForm1& form, const QKeySequence& key, std::function<void()> action) {
  auto* shortcut = new QShortcut(key, &form);
  shortcut->setContext(Qt::WindowShortcut);
  QObject::connect(shortcut, &QShortcut::activated, &form, std::move(action));
  return shortcut;
}

// A key that clicks `button` when it is enabled.
QShortcut* ClickKey(TForm1& form, const QKeySequence& key, QAbstractButton* button, const QString& what) {
  NameKey(button, what, key);
  return Key(form, key, [button] {
    if (button->isEnabled()) button->click();
  });
}

}  // namespace

void InstallShortcuts(TForm1& form) {
  const QKeySequence space(Qt::Key_Space);
  const std::vector<QShortcut*> player = {
      Key(form, space, [&form] { RunHandler(&form, [&form] { form.TogglePlay(); }); }),
      ClickKey(form, QKeySequence(Qt::Key_Left), form.videoposition1, "Back 0.1 s"),
      ClickKey(form, QKeySequence(Qt::SHIFT | Qt::Key_Left), form.videoposition2, "Back 5 s"),
      ClickKey(form, QKeySequence(Qt::SHIFT | Qt::Key_Right), form.videoposition3, "Forward 5 s"),
      ClickKey(form, QKeySequence(Qt::Key_Right), form.videoposition4, "Forward 0.1 s"),
      ClickKey(form, QKeySequence(Qt::Key_I), form.setstartposition, "Set the start mark here"),
      ClickKey(form, QKeySequence(Qt::Key_O), form.setendposition, "Set the end mark here"),
  };
  NameKey(form.SpeedButton1, {}, space);
  NameKey(form.SpeedButton2, {}, space);
  // The menu bar's entries answer Ctrl+O and Ctrl+S.
  NameKey(form.Button1, "Open a video", QKeySequence::Open);
  NameKey(form.Button7, "Build and save the animated GIF", QKeySequence::Save);
  QShortcut* remove = ClickKey(form, QKeySequence(Qt::Key_Delete), form.Button10, "Leave the selected frames out");

  // The player's keys would steal arrows and letters from the frame page's
  // controls, and Delete means nothing on the player page.
  auto follow = [&form, player, remove] {
    QWidget* page = form.PageControl1->currentWidget();
    for (QShortcut* key : player) key->setEnabled(page == form.suiTabSheet2);
    remove->setEnabled(page == form.TabSheet2);
  };
  QObject::connect(form.PageControl1, &QTabWidget::currentChanged, &form, follow);
  follow();
}
