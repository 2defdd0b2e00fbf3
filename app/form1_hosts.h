// The main window as the capture, the still capture and the build wait on it
// and report to it: window messages handled while they wait, the progress
// window and the status label.
#pragma once

#include <QLabel>
#include <QString>
#include <string>

#include "app/form1.h"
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

class TFormProgress : public TFormWait, public virtual TProgressHost {
 public:
  using TFormWait::TFormWait;
  void ShowProgress() override { form_.Progress().ProgressStart(); }
  void SetProgress(int percent) override { form_.Progress().ProgressStep(percent); }
  void HideProgress() override { form_.Progress().ProgressEnd(); }
  void SetStatusText(const std::string& text) override {
    form_.Label2->setText(QString::fromStdString(text));
  }
};
