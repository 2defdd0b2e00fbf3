// The Record dialog: what to record (the whole screen, a window clicked on or
// a region drawn on the screen), the mouse pointer, a countdown and a length.
// Record counts down, then records into the frame folder on a thread of the
// recording's own; Stop, or the length running out, ends it and the dialog
// closes with the frames; so do the desktop-wide stop keys, where the desktop
// allows them. Dropped frames are counted as it goes.
#pragma once

#include <QDialog>
#include <future>
#include <memory>
#include <optional>

#include "capture/frame_folder.h"
#include "capture/frame_list.h"
#include "platform/screen/screen_source.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class TScreenRecording;
class TStopShortcut;

class TRecordDialog : public QDialog {
  Q_OBJECT

 public:
  TRecordDialog(const TFrameFolder& folder, QWidget* parent);
  ~TRecordDialog() override;

  // Cancel, Esc or closing: a recording still running is ended first, so no
  // frame file is written after the dialog has answered.
  void reject() override;

  // The frames recorded, once the dialog was accepted.
  const TFrameList& Recorded() const { return recorded_; }
  // True once a recording began: the frame files of the frame folder were
  // replaced, whether it ended well or not.
  bool Started() const { return recording_ != nullptr; }

 private:
  void PickWindowClick();
  void DrawRegionClick();
  void RecordClick();
  void StopClick();
  void CountDown();
  void StartRecording();
  void ShowProgress();
  void ShowArea();
  // Ends a recording still running and waits for its thread.
  void EndRecording();

  TFrameFolder folder_;
  TScreenArea window_{TScreenArea::TKind::Window};
  TScreenArea region_{TScreenArea::TKind::Region};
  int countdown_ = 0;
  std::unique_ptr<TScreenSource> source_;
  std::unique_ptr<TScreenRecording> recording_;
  std::future<TFrameList> running_;
  std::unique_ptr<TStopShortcut> stopKeys_;  // declared after recording_: goes first
  TFrameList recorded_;

  QRadioButton* screenRadio_;
  QRadioButton* windowRadio_;
  QRadioButton* regionRadio_;
  QPushButton* pickWindowButton_;
  QPushButton* drawRegionButton_;
  QLabel* areaLabel_;
  QCheckBox* pointerCheck_;
  QSpinBox* countdownSpin_;
  QSpinBox* durationSpin_;
  QSpinBox* rateSpin_;
  QLabel* statusLabel_;
  QPushButton* recordButton_;
  QPushButton* stopButton_;
  QTimer* tick_;
};
