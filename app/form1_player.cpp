// The player's handlers: open, transport, step seeks, position text, volume.
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>

#include "app/form1.h"
#include "app/media_widgets.h"
#include "app/settings.h"
#include "app/spin_edit.h"
#include "capture/time_text.h"

namespace {

// The media graph's errors for files no decoder could play.
bool IsNotAMediaFile(const std::string& cause) {
  for (const char* what : {"the file format is not recognised", "the file is empty",
                           "the file does not exist or is not a regular file"}) {
    if (cause.find(what) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

void TForm1::OpenVideoClick() {
  if (const std::optional<QString> path = Dialogs().OpenFile(this, VideoFileFilter())) OpenVideo(*path);
}

void TForm1::OpenVideo(const QString& path) {
  // Nothing of the video shown before stays: its marks, their pictures, the
  // position and the information.
  fileNameEdit_->setText(path);
  startpos = 0;
  endpos = 0;
  ClearMarks();
  positionLabel_->setText("Waiting ...");

  TAppGraph& graph = FilterGraph1();
  graph.Deactivate();
  videoWindow_->Clear();
  graph.Activate();
  bool opened = false;
  try {
    graph.RenderFile(path.toStdString());
    opened = true;
    AddRecentVideo(path);
  } catch (const std::exception& error) {
    // Installing a decoder does not help a file that is no media file at all, or
    // is missing or empty: that is said as it is.
    const std::string cause = error.what();
    if (IsNotAMediaFile(cause)) {
      Dialogs().ShowMessage(this, QString::fromStdString(cause));
    } else {
      Dialogs().ShowMessage(this, "Please install correct encoder for the video. \n Visit " + DecoderHelpUrl() +
                                      " to get more information !");
    }
  }
  const bool hasPicture = opened && graph.CaptureGraph()->HasVideo();
  if (opened) {
    graph.Run();
    // A sound-only file plays, but there is nothing to convert or capture:
    // said now, not at "Convert to GIF".
    if (!hasPicture)
      Dialogs().ShowMessage(this, "\"" + QFileInfo(path).fileName() +
                                      "\" has no picture: it plays its sound, but there are no frames to convert "
                                      "to GIF or to capture as JPEG.");
  } else {
    graph.Deactivate();
  }

  volumeSlider_->setValue(graph.Volume());
  infoText_->setPlainText(opened ? QString::fromStdString(GetVideoInfo(graph)) : "Video Information");
  for (QWidget* control : std::initializer_list<QWidget*>{trackBar_, back100msButton_, back5sButton_, forward5sButton_,
                                                          forward100msButton_, setStartButton_, setEndButton_})
    control->setEnabled(opened);
  for (QWidget* control : std::initializer_list<QWidget*>{captureJpegButton_, convertButton_}) control->setEnabled(hasPicture);
  LatencyChange();
  ShowTitle();
}

// Hides the mark arrows and their pictures.
void TForm1::ClearMarks() {
  for (TPictureBox* mark : {startArrow_, endArrow_, startPicture_, endPicture_}) mark->hide();
  startPicture_->clear();
  endPicture_->clear();
  markThumbs_ = {};
}

// At the end of the video, Play starts it again from the beginning.
void TForm1::PlayClick() {
  TAppGraph& graph = FilterGraph1();
  if (!graph.Active()) return;
  const int64_t end = graph.StopPosition();
  if (end > 0 && graph.CurrentPosition() >= end) graph.SetPosition(0);
  graph.Run();
}

void TForm1::PauseClick() { FilterGraph1().Pause(); }

void TForm1::TogglePlay() {
  if (FilterGraph1().Playing())
    PauseClick();
  else
    PlayClick();
}

// Back to the start, showing the first frame (not the last one played).
void TForm1::StopClick() {
  TAppGraph& graph = FilterGraph1();
  graph.Stop();
  graph.SetPosition(0);
  if (graph.Active()) graph.Pause();
}

void TForm1::ShowStepSeekText(TSeekStep step) {
  if (const std::optional<std::string> text = StepSeek(FilterGraph1(), step))
    positionLabel_->setText(QString::fromStdString(*text));
}

void TForm1::Back100msClick() { ShowStepSeekText(TSeekStep::Back100ms); }
void TForm1::Back5sClick() { ShowStepSeekText(TSeekStep::Back5s); }
void TForm1::Forward5sClick() { ShowStepSeekText(TSeekStep::Forward5s); }
void TForm1::Forward100msClick() { ShowStepSeekText(TSeekStep::Forward100ms); }

void TForm1::TrackBarTimer(uint32_t positionMs, uint32_t durationMs) {
  positionLabel_->setText(QString::fromStdString(PositionText(positionMs, durationMs)));
}

void TForm1::VolumeChange() {
  if (FilterGraph1().HasAudio()) FilterGraph1().SetVolume(volumeSlider_->value());
}

void TForm1::LatencyChange() {
  const int32_t span = endpos - startpos;
  const std::string text = TimeToText(startpos) + " <-->" + TimeToText(endpos) + "\n[" +
                           std::to_string(span / Latency()) + "Frames," + TimeToText(span) + "]";
  rangeLabel_->setText(QString::fromStdString(text));
  rangeLabel_->adjustSize();
  ShowFrames();  // frames without a delay of their own show the latency
}
