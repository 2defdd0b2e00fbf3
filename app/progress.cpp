/*
 * Shows and hides the progress window and blocks input to the main window while an operation runs.
 * TInputLock is an application-wide event filter. It swallows input events aimed at the main
 * window and its children. It forwards Esc to Cancel(). Engaging the lock is what Running()
 * reports, so LockInput() alone also lets Cancel() set a request. The pending cancel request is
 * cleared when an operation starts and again when it ends.
 */
#include "app/progress.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <functional>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QWidget>

#include "app/message_form.h"

// Swallows user input aimed at the main window or any of its children.
// Esc pressed in the main window meanwhile calls `escape`.
class TProgress::TInputLock : public QObject {
 public:
  TInputLock(QWidget* window, std::function<void()> escape) : window_(window), escape_(std::move(escape)) {}

  void Engage() {
    // Engage and Release are guarded by engaged_, so the override cursor is pushed once and
    // restored once however often they are called.
    if (engaged_) return;
    engaged_ = true;
    // The filter sits on the application, so it sees events for every object before they are
    // delivered.
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::BusyCursor);
  }

  void Release() {
    if (!engaged_) return;
    engaged_ = false;
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
  }

  bool Engaged() const { return engaged_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType() || !IsInput(event->type())) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Widgets outside the main window and its descendants pass through untouched.
    if (widget != window_ && !window_->isAncestorOf(widget)) return false;
    // A close request is both ignored and swallowed, so the main window stays open.
    if (event->type() == QEvent::Close) event->ignore();
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) escape_();
    // Returning true stops the event. Only the input types listed in IsInput get here, so painting
    // and timers go on.
    return true;
  }

 private:
  static bool IsInput(QEvent::Type type) {
    switch (type) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::Drop:
      case QEvent::Close:
        return true;
      default:
        return false;
    }
  }

  QWidget* window_;
  std::function<void()> escape_;
  bool engaged_ = false;
};

TProgress::TProgress(QWidget* mainWindow, TMessageForm* messageForm)
    : messageForm_(messageForm), lock_(new TInputLock(mainWindow, [this] { Cancel(); })) {
  QObject::connect(messageForm_->cancelButton, &QPushButton::clicked, messageForm_, [this] { Cancel(); });
}

TProgress::~TProgress() {
  lock_->Release();
  delete lock_;
}

void TProgress::ProgressStart() {
  cancelRequested_ = false;
  messageForm_->cancelButton->setEnabled(true);
  messageForm_->progressBar->setValue(0);
  lock_->Engage();
  messageForm_->show();
  // Pumping at once lets the progress window paint before the operation's first step.
  PumpMessages();
}

void TProgress::ProgressStep(int percent) {
  messageForm_->progressBar->setValue(percent);
  PumpMessages();
}

void TProgress::ProgressEnd() {
  // A Cancel pressed late in an operation is dropped here, so it cannot stop the next one.
  cancelRequested_ = false;
  messageForm_->hide();
  lock_->Release();
  PumpMessages();
}

bool TProgress::Running() const { return lock_->Engaged(); }

void TProgress::Cancel() {
  // Without the lock engaged there is no operation to stop, so the request is ignored.
  if (!Running()) return;
  cancelRequested_ = true;
  messageForm_->cancelButton->setEnabled(false);  // one request is enough; the operation ends at its next step
}

void TProgress::LockInput() {
  cancelRequested_ = false;
  lock_->Engage();
}

void TProgress::UnlockInput() { lock_->Release(); }

void PumpMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void SleepMs(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }
