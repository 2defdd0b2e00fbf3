// The start both picture programs share: the window on a video, with dialogs
// that answer without a person and its frames in a folder of their own under
// the temporary folder, the video opened, paused and marked.
#pragma once

#include <QDir>
#include <QString>
#include <chrono>

#include "app/app_start.h"
#include "app/form1.h"
#include "platform/media/media_graph.h"
#include "tests/app/screenshot_support.h"

class TScreenshotSession {
 public:
  // `frames` names the frame folder under the temporary folder.
  TScreenshotSession(const QString& video, const QString& frames) : dialogs_(video) {
    SetDialogs(&dialogs_);
    form.frameFolder = QDir::temp().filePath(frames + "/").toStdString();
    form.show();
    form.resize(form.DesignSize());
    Settle(300);
  }
  // The frames and stills made go with the window; nothing was saved.
  ~TScreenshotSession() {
    form.FormClose();
    SetDialogs(nullptr);
  }

  // Opens the video, pauses it and marks `startMs` to `endMs`.
  void OpenAndMark(const QString& video, int startMs, int endMs) {
    form.OpenVideo(video);
    Settle(1200);
    form.PauseClick();
    SeekTo(startMs);
    form.SetStartClick();
    SeekTo(endMs);
    form.SetEndClick();
  }

  // Moves the paused video to `ms` and waits until its picture is shown.
  void SeekTo(int ms) {
    TMediaGraph& graph = *form.FilterGraph1().Media();
    graph.SetPosition(ms * 10000LL);
    graph.WaitUntilIdle(std::chrono::seconds(5));
    Settle(100);
  }

  // The window as it looks now, after `settleMs` of drawing.
  void Shoot(const QDir& out, const char* name, int settleMs = 400) {
    Settle(settleMs);
    form.grab().save(out.filePath(name));
  }

 private:
  TFixedDialogs dialogs_;

 public:
  TVaglo vaglo;
  TForm1& form = *vaglo.Form1;
};
