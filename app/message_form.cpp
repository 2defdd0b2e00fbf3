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
  setFixedSize(281, 104);
  setModal(false);

  // The title is repeated inside the window, where the window manager
  // shows no title bar (and to give the box the program's own look).
  title_ = new QLabel(this);
  title_->setObjectName("MessageFormTitle");
  title_->setGeometry(8, 4, 265, 22);
  title_->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  detail_ = new QLabel(this);
  detail_->setObjectName("MessageFormDetail");
  detail_->setGeometry(8, 26, 265, 18);
  SetAction("Working");

  progressBar = new QProgressBar(this);
  progressBar->setObjectName("ProgressBar");
  progressBar->setGeometry(8, 48, 265, 12);
  progressBar->setRange(0, 100);
  progressBar->setValue(0);
  progressBar->setTextVisible(true);
  progressBar->setAlignment(Qt::AlignCenter);

  cancelButton = new QPushButton("Cancel", this);
  cancelButton->setObjectName("CancelButton");
  cancelButton->setGeometry(196, 70, 77, 25);
  cancelButton->setToolTip("Stop the capture or the build (Esc)");
}

void TMessageForm::SetAction(const QString& action) {
  setWindowTitle(action);
  title_->setText(action);
}

void TMessageForm::SetDetail(const QString& detail) { detail_->setText(detail); }

QString TMessageForm::Detail() const { return detail_->text(); }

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
    if (cancelButton->isEnabled()) cancelButton->click();
    return;
  }
  QDialog::keyPressEvent(event);
}
