#include "app/message_form.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

TMessageForm::TMessageForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint) {
  setObjectName("MessageForm");
  setWindowTitle("System Information");
  setFixedSize(281, 104);
  setModal(false);

  // The caption is repeated inside the window, where the window manager
  // shows no title bar (and to give the box the program's own look).
  auto* title = new QLabel("System Information", this);
  title->setObjectName("MessageFormTitle");
  title->setGeometry(8, 8, 265, 26);
  title->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);

  suiProgressBar1 = new QProgressBar(this);
  suiProgressBar1->setObjectName("suiProgressBar1");
  suiProgressBar1->setGeometry(8, 48, 265, 12);
  suiProgressBar1->setRange(0, 100);
  suiProgressBar1->setValue(0);
  suiProgressBar1->setTextVisible(true);
  suiProgressBar1->setAlignment(Qt::AlignCenter);

  CancelButton = new QPushButton("Cancel", this);
  CancelButton->setObjectName("CancelButton");
  CancelButton->setGeometry(196, 70, 77, 25);
  CancelButton->setToolTip("Stop the capture or the build (Esc)");
}

void TMessageForm::showEvent(QShowEvent* event) {
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->geometry();
    const QRect outer = frameGeometry();
    move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
  }
  QDialog::showEvent(event);
}

// The user cannot close the box: it goes when the operation ends.
void TMessageForm::closeEvent(QCloseEvent* event) { event->ignore(); }

// Esc does not close the box; it asks the operation to stop, as Cancel does.
void TMessageForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (CancelButton->isEnabled()) CancelButton->click();
    return;
  }
  QDialog::keyPressEvent(event);
}
