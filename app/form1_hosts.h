// The main window as the capture, the still capture and the build wait on it
// and report to it: window messages handled while they wait, the progress
// window titled with the operation and saying what it does, and the status
// label.
#pragma once

#include <QLabel>
#include <QString>
#include <cstdio>
#include <string>

#include "app/form1.h"
#include "app/message_form.h"
#include "app/progress.h"
#include "capture/capture_host.h"

class TFormWait : public virtual TWaitHost {
 public:
  explicit TFormWait(TForm1& form) : form_(form) {}
  void PumpMessages() override { ::PumpMessages(); }
  void Sleep(int ms) override { SleepMs(ms); }
  bool Cancelled() override { return form_.Progress().CancelRequested(); }

 protected:
  TForm1& form_;
};

// `action` titles the progress window ("Converting to GIF"); the operation's
// "i/N" status texts read there as `step` + " frame i of N".
class TFormProgress : public TFormWait, public virtual TProgressHost {
 public:
  TFormProgress(TForm1& form, QString action, QString step)
      : TFormWait(form), action_(std::move(action)), step_(std::move(step)) {}
  void ShowProgress() override {
    if (TMessageForm* box = form_.MessageForm()) {
      box->SetAction(action_);
      box->SetDetail(step_ + " ...");
    }
    form_.Progress().ProgressStart();
  }
  void SetProgress(int percent) override { form_.Progress().ProgressStep(percent); }
  void HideProgress() override { form_.Progress().ProgressEnd(); }
  void SetStatusText(const std::string& text) override {
    int at = 0, of = 0;
    const bool counted = std::sscanf(text.c_str(), "%d/%d", &at, &of) == 2;
    if (TMessageForm* box = form_.MessageForm(); box && counted)
      box->SetDetail(QString("%1 frame %2 of %3").arg(step_).arg(at).arg(of));
    form_.ShowStatus(QString::fromStdString(text));
  }

 private:
  QString action_;
  QString step_;
};
