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
      ClickKey(form, QKeySequence(Qt::Key_Left), form.back100msButton_, "Back 0.1 s"),
      ClickKey(form, QKeySequence(Qt::SHIFT | Qt::Key_Left), form.back5sButton_, "Back 5 s"),
      ClickKey(form, QKeySequence(Qt::SHIFT | Qt::Key_Right), form.forward5sButton_, "Forward 5 s"),
      ClickKey(form, QKeySequence(Qt::Key_Right), form.forward100msButton_, "Forward 0.1 s"),
      ClickKey(form, QKeySequence(Qt::Key_I), form.setStartButton_, "Set the start mark here"),
      ClickKey(form, QKeySequence(Qt::Key_O), form.setEndButton_, "Set the end mark here"),
  };
  NameKey(form.playButton_, {}, space);
  NameKey(form.pauseButton_, {}, space);
  // The menu bar's entries answer Ctrl+O and Ctrl+S.
  NameKey(form.openButton_, "Open a video", QKeySequence::Open);
  NameKey(form.saveGifButton_, "Build and save the animated GIF", QKeySequence::Save);
  QShortcut* remove = ClickKey(form, QKeySequence(Qt::Key_Delete), form.removeFramesButton_, "Leave the selected frames out");

  // The player's keys would steal arrows and letters from the frame page's
  // controls, and Delete means nothing on the player page.
  auto follow = [&form, player, remove] {
    QWidget* page = form.pages_->currentWidget();
    for (QShortcut* key : player) key->setEnabled(page == form.playerPage_);
    remove->setEnabled(page == form.animationPage_);
  };
  QObject::connect(form.pages_, &QTabWidget::currentChanged, &form, follow);
  follow();
}
