// How long operations keep the window live and show their progress:
//   ProgressStart()  bar to 0, show the progress window (not modal), pump;
//   ProgressStep(p)  bar to p (0..100), pump;
//   ProgressEnd()    hide the progress window, pump.
// While the progress window shows, the main window refuses user input (mouse,
// keys, closing), so an operation cannot be started or changed from inside a
// running one; timers and painting go on. All on the user-interface thread.
//
// Cancel() (the progress window's Cancel button, or Esc in either window)
// asks the running operation to stop; the operation reads
// CancelRequested() at its next step and ends cleanly. ProgressStart() clears
// the request.
#pragma once

class QWidget;
class TMessageForm;

class TProgress {
 public:
  TProgress(QWidget* mainWindow, TMessageForm* messageForm);
  ~TProgress();

  void ProgressStart();
  void ProgressStep(int percent);
  void ProgressEnd();
  bool Running() const;

  void Cancel();
  bool CancelRequested() const { return cancelRequested_; }

  // The input lock alone, without the progress window: for short operations
  // that pump messages while they wait.
  void LockInput();
  void UnlockInput();

 private:
  class TInputLock;
  TMessageForm* messageForm_;
  TInputLock* lock_;
  bool cancelRequested_ = false;
};

// Holds the main window's input lock for as long as it lives.
class TInputLocked {
 public:
  explicit TInputLocked(TProgress& progress) : progress_(progress) { progress_.LockInput(); }
  ~TInputLocked() { progress_.UnlockInput(); }
  TInputLocked(const TInputLocked&) = delete;
  TInputLocked& operator=(const TInputLocked&) = delete;

 private:
  TProgress& progress_;
};

// Processes every window message waiting and returns without waiting for more.
void PumpMessages();

// Sleeps `ms` milliseconds on the calling thread.
void SleepMs(int ms);
