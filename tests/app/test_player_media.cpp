// The window's player on the real media graph, with clips made by the tests.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "app/app_start.h"
#include "app/filter_graph.h"
#include "app/form1.h"
#include "app/media_widgets.h"
#include "tests/app/scripted_dialogs.h"
#include "tests/platform/media/clip_maker.h"

namespace {

using test_clips::ClipContainer;
using test_clips::ClipOptions;
using test_clips::TempClip;

constexpr int64_t kMs = 10000;  // 100 ns units per millisecond

class MediaPlayerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ClipOptions options;
    options.container = ClipContainer::Avi;
    options.frames = 250;  // 10 s at 25 fps
    clip = new TempClip(options);
  }
  static void TearDownTestSuite() {
    delete clip;
    clip = nullptr;
  }

  TForm1& form() { return *vaglo.Form1; }
  TMediaGraph& graph() { return *form().FilterGraph1().Media(); }
  void Idle() { ASSERT_TRUE(graph().WaitUntilIdle(std::chrono::seconds(10))); }

  void Open() {
    dialogs.answers.push_back(QString::fromStdString(clip->path()));
    form().Button1->click();
    Idle();
  }

  // Pauses at `ms`, clicks `button` and gives the position it moved to.
  int64_t StepFrom(int64_t ms, QPushButton* button) {
    graph().Pause();
    graph().SetPosition(ms * kMs);
    Idle();
    button->click();
    Idle();
    return graph().CurrentPosition();
  }

  static TempClip* clip;
  TScriptedDialogs dialogs;
  TVaglo vaglo;
};

TempClip* MediaPlayerTest::clip = nullptr;

TEST_F(MediaPlayerTest, OpenShowsThePathTheStreamsAndEnablesTheControls) {
  form().startpos = 1200;
  form().endpos = 2400;
  Open();
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_TRUE(dialogs.errors.isEmpty());
  EXPECT_EQ(form().Edit1->text().toStdString(), clip->path());
  EXPECT_EQ(form().startpos, 0);
  EXPECT_EQ(form().endpos, 0);
  EXPECT_EQ(form().setstartend->text(), "0:00:00.0 <-->0:00:00.0\n[0Frames,0:00:00.0]");
  const QString info = form().videoinfomemo->toPlainText();
  EXPECT_TRUE(info.contains("Major Type: Video")) << info.toStdString();
  EXPECT_TRUE(info.contains("Major Type: Audio")) << info.toStdString();
  EXPECT_TRUE(info.endsWith("\nWidthxHeight=160 x 120")) << info.toStdString();
  for (QWidget* control : std::initializer_list<QWidget*>{form().Button3, form().Button6, form().DSTrackBar1,
                                                          form().videoposition1, form().videoposition2,
                                                          form().videoposition3, form().videoposition4})
    EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
  EXPECT_EQ(graph().State(), TGraphState::Running);
  EXPECT_EQ(form().SoundLevel->value(), graph().Volume());
}

TEST_F(MediaPlayerTest, TransportAndStepSeeksMoveThePosition) {
  Open();
  form().SpeedButton2->click();  // pause
  Idle();
  EXPECT_EQ(graph().State(), TGraphState::Paused);

  EXPECT_EQ(StepFrom(150, form().videoposition1), 50 * kMs);
  EXPECT_EQ(StepFrom(100, form().videoposition1), 100 * kMs);
  EXPECT_EQ(form().Label1->text(), "Position: 0:00:00.0 / 0:00:10.0");  // from the 150 ms step
  EXPECT_EQ(StepFrom(5001, form().videoposition2), 1 * kMs);
  EXPECT_EQ(StepFrom(5000, form().videoposition2), 5000 * kMs);
  // The end guards, against the duration the graph reports (about 10 s;
  // the sound track may make it a little longer).
  const int64_t duration = graph().DurationMs();
  ASSERT_GE(duration, 10000);
  EXPECT_EQ(StepFrom(duration - 101, form().videoposition4), (duration - 1) * kMs);
  EXPECT_EQ(StepFrom(duration - 100, form().videoposition4), (duration - 100) * kMs);
  EXPECT_EQ(StepFrom(2000, form().videoposition3), 7000 * kMs);
  EXPECT_EQ(StepFrom(duration - 5000, form().videoposition3), (duration - 5000) * kMs);
  EXPECT_EQ(graph().State(), TGraphState::Paused);

  // The timer's text follows the position.
  graph().SetPosition(3250 * kMs);
  Idle();
  form().DSTrackBar1->Tick();
  EXPECT_EQ(form().Label1->text(), "Position: 0:00:03.2 / 0:00:10.0");
  EXPECT_EQ(form().DSTrackBar1->maximum(), duration / 500);
  EXPECT_EQ(form().DSTrackBar1->value(), 6);

  form().SpeedButton1->click();  // play
  Idle();
  EXPECT_EQ(graph().State(), TGraphState::Running);
  form().SpeedButton3->click();  // stop goes back to 0
  Idle();
  EXPECT_EQ(graph().State(), TGraphState::Stopped);
  EXPECT_EQ(graph().CurrentPosition(), 0);
}

TEST_F(MediaPlayerTest, TheVideoWindowShowsTheGraphsFrame) {
  Open();
  graph().Pause();
  graph().SetPosition(2000 * kMs);
  Idle();
  QTRY_VERIFY_WITH_TIMEOUT(!form().VideoWindow1->Frame().isNull(), 5000);
  QImage frame = form().VideoWindow1->Frame();
  QTRY_VERIFY_WITH_TIMEOUT((frame = form().VideoWindow1->Frame(),
                            test_clips::ReadFrameNumber(frame.constBits(), frame.bytesPerLine(), frame.width(),
                                                        frame.height()) == 50),
                           5000);
  EXPECT_EQ(frame.size(), QSize(160, 120));
}

TEST_F(MediaPlayerTest, AFileThatCannotBeRenderedLeavesAUsableWindow) {
  const std::string text = "this is not a video";
  test_clips::TempFile junk(std::vector<uint8_t>(text.begin(), text.end()), ".avi");
  dialogs.answers.push_back(QString::fromStdString(junk.path()));
  form().Button1->click();
  ASSERT_EQ(dialogs.messages.size(), 1);
  // Said as it is: no decoder would help a text file.
  EXPECT_TRUE(dialogs.messages[0].contains(": the file format is not recognised")) << dialogs.messages[0].toStdString();
  EXPECT_TRUE(dialogs.errors.isEmpty());
  EXPECT_EQ(form().Edit1->text().toStdString(), junk.path());
  form().SpeedButton1->click();
  form().videoposition4->click();
  EXPECT_TRUE(dialogs.errors.isEmpty());

  Open();  // the window still opens a good clip
  EXPECT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(form().videoinfomemo->toPlainText().endsWith("WidthxHeight=160 x 120"));
}

}  // namespace
