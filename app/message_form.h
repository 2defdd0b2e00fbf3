// The progress window: a small always-on-top box with one progress bar that
// the user cannot close. It has no behaviour of its own; the long operations
// show it, move its bar and hide it (see progress.h).
#pragma once

#include <QDialog>

class QProgressBar;

class TMessageForm : public QDialog {
  Q_OBJECT

 public:
  explicit TMessageForm(QWidget* parent = nullptr);

  QProgressBar* suiProgressBar1;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};
