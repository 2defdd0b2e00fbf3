// The progress window: a small always-on-top box with one progress bar and a
// Cancel button, that the user cannot close. It has no behaviour of its own;
// the long operations show it, move its bar and hide it, and TProgress turns
// the button into a request to stop (see progress.h).
#pragma once

#include <QDialog>

class QProgressBar;
class QPushButton;

class TMessageForm : public QDialog {
  Q_OBJECT

 public:
  explicit TMessageForm(QWidget* parent = nullptr);

  QProgressBar* suiProgressBar1;
  QPushButton* CancelButton;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};
