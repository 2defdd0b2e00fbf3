// The progress window: a small always-on-top box titled with the operation
// it follows, a line saying what it does now, one progress bar and a Cancel
// button, that the user cannot close. It has no behaviour of its own;
// the long operations show it, move its bar and hide it, and TProgress turns
// the button into a request to stop (see progress.h).
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class TMessageForm : public QDialog {
  Q_OBJECT

 public:
  explicit TMessageForm(QWidget* parent = nullptr);

  // The operation ("Converting to GIF") as title, and what it does now
  // ("Capturing frame 12 of 80").
  void SetAction(const QString& action);
  void SetDetail(const QString& detail);
  QString Detail() const;

  QProgressBar* progressBar;
  QPushButton* cancelButton;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLabel* title_;
  QLabel* detail_;
};
