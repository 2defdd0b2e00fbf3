// The player's handlers: open, transport, step seeks, position text, volume.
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

void TForm1::suitempButton1Click() {
  if (const std::optional<QString> path = Dialogs().OpenFile(this, OpenDialog1Filter())) OpenVideo(*path);
}

void TForm1::OpenVideo(const QString& path) {
  Edit1->setText(path);
  setstartend->setText("0 <-> 0");
  startpos = 0;
  endpos = 0;

  TAppGraph& graph = FilterGraph1();
  graph.Deactivate();
  VideoWindow1->Clear();
  graph.Activate();
  try {
    graph.RenderFile(path.toStdString());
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
  graph.Run();

  SoundLevel->setValue(graph.Volume());
  videoinfomemo->setPlainText(QString::fromStdString(GetVideoInfo(graph)));
  for (QWidget* control : std::initializer_list<QWidget*>{Button3, Button6, DSTrackBar1, videoposition1,
                                                          videoposition2, videoposition3, videoposition4})
    control->setEnabled(true);
  suiSpinEdit1Change();
}

void TForm1::SpeedButton1Click() {
  if (FilterGraph1().Active()) FilterGraph1().Run();
}

void TForm1::SpeedButton2Click() { FilterGraph1().Pause(); }

void TForm1::TogglePlay() {
  if (FilterGraph1().Playing())
    SpeedButton2Click();
  else
    SpeedButton1Click();
}

void TForm1::SpeedButton3Click() {
  FilterGraph1().Stop();
  FilterGraph1().SetPosition(0);
}

void TForm1::ShowStepSeekText(TSeekStep step) {
  if (const std::optional<std::string> text = StepSeek(FilterGraph1(), step))
    Label1->setText(QString::fromStdString(*text));
}

void TForm1::videoposition1Click() { ShowStepSeekText(TSeekStep::Back100ms); }
void TForm1::videoposition2Click() { ShowStepSeekText(TSeekStep::Back5s); }
void TForm1::suitempButton12Click() { ShowStepSeekText(TSeekStep::Forward5s); }
void TForm1::videoposition4Click() { ShowStepSeekText(TSeekStep::Forward100ms); }

void TForm1::DSTrackBar1Timer(uint32_t positionMs, uint32_t durationMs) {
  Label1->setText(QString::fromStdString(PositionText(positionMs, durationMs)));
}

void TForm1::SoundLevelChange() {
  if (FilterGraph1().HasAudio()) FilterGraph1().SetVolume(SoundLevel->value());
}

void TForm1::suiSpinEdit1Change() {
  const int32_t span = endpos - startpos;
  const std::string text = TimeToText(startpos) + " <-->" + TimeToText(endpos) + "\n[" +
                           std::to_string(span / Latency()) + "Frames," + TimeToText(span) + "]";
  setstartend->setText(QString::fromStdString(text));
  setstartend->adjustSize();
}
