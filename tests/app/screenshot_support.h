// What the screenshot programs share: dialogs that answer without a person
// and a pause that lets the window draw.
#pragma once

#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <optional>

#include "app/dialogs.h"

// Opens the given video, cancels every save and logs every message.
class TFixedDialogs : public TDialogs {
 public:
  explicit TFixedDialogs(QString video) : video_(std::move(video)) {}
  std::optional<QString> OpenFile(QWidget*, const QList<TFileFilter>&) override { return video_; }
  std::optional<QString> SaveFile(QWidget*, const QList<TFileFilter>&, const QString&) override {
    return std::nullopt;
  }
  int Ask(QWidget*, const QString& text, const QStringList& answers) override {
    qInfo("question: %s", qPrintable(text));
    return static_cast<int>(answers.size()) - 1;
  }
  void ShowMessage(QWidget*, const QString& text) override {
    qInfo("message: %s", qPrintable(text));
  }
  void ShowError(QWidget*, const QString& text) override { qInfo("error: %s", qPrintable(text)); }

 private:
  QString video_;
};

// Runs the event loop for `ms` milliseconds.
inline void Settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}
