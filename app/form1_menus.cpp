// The menu bar: File, Edit, View and Help, in the desktop's usual order and
// keys. Menu entries do what the page buttons do, and are enabled when those are.
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QUndoStack>

#include "app/about.h"
#include "app/form1.h"

namespace {

// An entry that clicks `button` when the button can act.
QAction* ClickEntry(QMenu* menu, const QString& text, QPushButton* button, const QKeySequence& key = {}) {
  // The button's state is checked again because a shortcut can trigger the entry while the menu is
  // closed, when the entry's own enabled state may be stale; only the button decides.
  QAction* action = menu->addAction(text, button, [button] {
    if (button->isEnabled()) button->click();
  });
  action->setShortcut(key);
  // The entry copies the button's enabled state only when the menu is about to open, so between
  // openings it can lag behind the button.
  QObject::connect(menu, &QMenu::aboutToShow, action, [action, button] { action->setEnabled(button->isEnabled()); });
  return action;
}

}  // namespace

void TForm1::BuildMenuBar() {
  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName("MenuBar");

  QMenu* file = menuBar_->addMenu("&File");
  file->setObjectName("FileMenu");
  ClickEntry(file, "&Open Video...", openButton_, QKeySequence::Open);
  // Each row gives an entry's object name, text and handler; the loop below turns every row into
  // an action whose handler runs through RunHandler.
  const struct {
    const char* name;
    const char* text;
    void (TForm1::*open)();
  } sources[] = {{"OpenGifAction", "Open &GIF...", &TForm1::OpenGifClick},
                 {"OpenPicturesAction", "Open &Pictures...", &TForm1::OpenPicturesClick},
                 {"OpenPictureFolderAction", "Open Picture &Folder...", &TForm1::OpenPictureFolderClick}};
  for (const auto& source : sources) {
    // The member pointer is copied out because `sources` is local to this method, and the lambda
    // outlives it; capturing the row by reference would leave it dangling.
    const auto open = source.open;
    file->addAction(source.text, this, [this, open] { RunHandler(this, [this, open] { (this->*open)(); }); })
        ->setObjectName(source.name);
  }
  QMenu* recent = file->addMenu("Open &Recent");
  recent->setObjectName("RecentFileMenu");
  // The recent list is rebuilt each time the submenu opens, so it includes files opened after the
  // menu bar was built.
  connect(recent, &QMenu::aboutToShow, this, [this, recent] { FillRecentMenu(recent); });
  file->addSeparator();
  ClickEntry(file, "Save &GIF...", saveGifButton_, QKeySequence::Save);
  ClickEntry(file, "Save &JPEG...", saveJpegButton_, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  file->addSeparator();
  // Quit closes the window rather than the application. QuitRole lets Qt move the entry to the
  // platform's usual place for it.
  QAction* quit = file->addAction("&Quit", this, &QWidget::close);
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  quit->setMenuRole(QAction::QuitRole);

  QMenu* edit = menuBar_->addMenu("&Edit");
  edit->setObjectName("EditMenu");
  // The undo stack creates and owns these actions' state, keeping their enabled state and text in
  // step with the stack.
  QAction* undo = model_->UndoStack().createUndoAction(this, "&Undo");
  undo->setObjectName("UndoAction");
  undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  QAction* redo = model_->UndoStack().createRedoAction(this, "&Redo");
  redo->setObjectName("RedoAction");
  redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  edit->addAction(undo);
  edit->addAction(redo);
  edit->addSeparator();
  ClickEntry(edit, "Re&move Frames", removeFramesButton_);
  ClickEntry(edit, "Res&tore Frames", restoreFramesButton_);
  // Delete Frames acts only while the animation page is current, so Shift+Delete on any other page
  // does nothing.
  QAction* erase = edit->addAction("&Delete Frames", this, [this] {
    if (pages_->currentWidget() == animationPage_) RunHandler(this, [this] { DeleteSelectedFrames(); });
  });
  erase->setObjectName("DeleteFramesAction");
  erase->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
  edit->addMenu(frameEditsMenu_);

  QMenu* view = menuBar_->addMenu("&View");
  view->setObjectName("ViewMenu");
  const struct {
    const char* text;
    QWidget* page;
    int key;
  } pages[] = {{"&Player", playerPage_, Qt::Key_1},
               {"&Animation GIF", animationPage_, Qt::Key_2},
               {"&JPEG Pictures", stillsPage_, Qt::Key_3}};
  for (const auto& entry : pages) {
    QWidget* page = entry.page;
    QAction* action = view->addAction(entry.text, this, [this, page] {
      // A page whose tab is hidden is never made current. For example, the JPEG page stays
      // unreachable until a still capture makes its tab visible.
      if (pages_->isTabVisible(pages_->indexOf(page))) pages_->setCurrentWidget(page);
    });
    action->setShortcut(QKeySequence(Qt::ALT | entry.key));
    // As with the File entries, the enabled state is refreshed only as the View menu opens.
    connect(view, &QMenu::aboutToShow, action,
            [this, action, page] { action->setEnabled(pages_->isTabVisible(pages_->indexOf(page))); });
  }

  QMenu* help = menuBar_->addMenu("&Help");
  help->setObjectName("HelpMenu");
  QAction* howTo = help->addAction("&How To Use", this, [this] { pages_->setCurrentWidget(helpPage_); });
  howTo->setShortcut(QKeySequence::HelpContents);
  help->addAction("&Shortcuts", this, [this] { Dialogs().ShowMessage(this, ShortcutsText()); });
  help->addAction("&About Vaglo", this, [this] { Dialogs().ShowMessage(this, AboutText()); })
      ->setMenuRole(QAction::AboutRole);
}
