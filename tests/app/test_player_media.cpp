// The window's player on the real media graph, with clips made by the tests.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "tests/app/controls.h"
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

// Converts milliseconds into the graph's 100 ns position units, so 150 ms becomes 1,500,000 before
// it reaches SetPosition and comes back the same way from CurrentPosition.
constexpr int64_t kMs = 10000;  // 100 ns units per millisecond

// One clip is shared by every test in the suite, while each test gets fresh dialogs and a fresh
// window. Because `dialogs` is declared before `vaglo`, it is constructed first and destroyed
// last, so it outlives the window that uses it.
class MediaPlayerTest : public ::testing::Test {
 protected:
  // Built once per suite. The tests depend on its length of about 10 s and on frame 50 lying at
  // 2000 ms (2 s at 25 fps).
  static void SetUpTestSuite() {
    ClipOptions options;
    options.container = ClipContainer::Avi;
    options.frames = 250;  // 10 s at 25 fps
    clip = new TempClip(options);
  }
  static void TearDownTestSuite() {
    // Resetting the pointer keeps the static from dangling if another suite's setup runs in this
    // process.
    delete clip;
    clip = nullptr;
  }

  TForm1& form() { return *vaglo.Form1; }
  TMediaGraph& graph() { return *form().FilterGraph1().Media(); }
  // ASSERT inside a helper returns only from the helper, so a timeout marks the test failed but
  // the caller goes on running.
  void Idle() { ASSERT_TRUE(graph().WaitUntilIdle(std::chrono::seconds(10))); }

  void Open() {
    // The scripted answer must be queued before the click, because the open button's file dialog
    // consumes it.
    dialogs.answers.push_back(QString::fromStdString(clip->path()));
    Control<QPushButton>(form(), "openButton")->click();
    Idle();
  }

  // Pauses at `ms`, clicks `button` and gives the position it moved to.
  int64_t StepFrom(int64_t ms, QPushButton* button) {
    // Pausing first keeps playback from moving the position, so the step is measured from exactly
    // `ms`.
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
  // Non-zero marks from before the open, so the test can see that Open resets them to 0.
  form().startpos = 1200;
  form().endpos = 2400;
  Open();
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_TRUE(dialogs.errors.isEmpty());
  EXPECT_EQ(Control<QLineEdit>(form(), "fileNameEdit")->text().toStdString(), clip->path());
  EXPECT_EQ(form().startpos, 0);
  EXPECT_EQ(form().endpos, 0);
  EXPECT_EQ(Control<QLabel>(form(), "rangeLabel")->text(), "0:00:00.0 <-->0:00:00.0\n[0Frames,0:00:00.0]");
  const QString info = Control<QPlainTextEdit>(form(), "infoText")->toPlainText();
  EXPECT_TRUE(info.contains("Major Type: Video")) << info.toStdString();
  EXPECT_TRUE(info.contains("Major Type: Audio")) << info.toStdString();
  EXPECT_TRUE(info.endsWith("\nWidthxHeight=160 x 120")) << info.toStdString();
  // 1000 ms / 25 frames a second = 40 ms.
  EXPECT_EQ(form().VideoFrameIntervalMs(), 40.0);  // the rate the file states, 25 a second
  for (QWidget* control : std::initializer_list<QWidget*>{Control<QPushButton>(form(), "captureJpegButton"), Control<QPushButton>(form(), "convertButton"), Control<TMediaTrackBar>(form(), "trackBar"),
                                                          Control<QPushButton>(form(), "back100msButton"), Control<QPushButton>(form(), "back5sButton"),
                                                          Control<QPushButton>(form(), "forward5sButton"), Control<QPushButton>(form(), "forward100msButton")})
    EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
  EXPECT_EQ(graph().State(), TGraphState::Running);
  EXPECT_EQ(Control<QSlider>(form(), "volumeSlider")->value(), graph().Volume());
}

TEST_F(MediaPlayerTest, TransportAndStepSeeksMoveThePosition) {
  Open();
  Control<QToolButton>(form(), "pauseButton")->click();  // pause
  Idle();
  EXPECT_EQ(graph().State(), TGraphState::Paused);

  // 150 ms back 100 ms lands on 50 ms, above 0, so the step is taken. From exactly 100 ms it would
  // land on 0, and the position stays at 100 ms.
  EXPECT_EQ(StepFrom(150, Control<QPushButton>(form(), "back100msButton")), 50 * kMs);
  EXPECT_EQ(StepFrom(100, Control<QPushButton>(form(), "back100msButton")), 100 * kMs);
  // 50 ms reads as 0:00:00.0, while 100 ms would read 0:00:00.1, so the label still shows the last
  // step that moved.
  EXPECT_EQ(Control<QLabel>(form(), "positionLabel")->text(), "Position: 0:00:00.0 / 0:00:10.0");  // from the 150 ms step
  // The same guard for 5 s: 5001 moves to 1 ms, and 5000 would reach 0 and stays.
  EXPECT_EQ(StepFrom(5001, Control<QPushButton>(form(), "back5sButton")), 1 * kMs);
  EXPECT_EQ(StepFrom(5000, Control<QPushButton>(form(), "back5sButton")), 5000 * kMs);
  // The end guards, against the duration the graph reports (about 10 s;
  // the sound track may make it a little longer).
  const int64_t duration = graph().DurationMs();
  ASSERT_GE(duration, 10000);
  // Forward steps are taken only when they land before the end: duration - 101 moves to duration -
  // 1, while duration - 100 would reach the end and stays.
  EXPECT_EQ(StepFrom(duration - 101, Control<QPushButton>(form(), "forward100msButton")), (duration - 1) * kMs);
  EXPECT_EQ(StepFrom(duration - 100, Control<QPushButton>(form(), "forward100msButton")), (duration - 100) * kMs);
  EXPECT_EQ(StepFrom(2000, Control<QPushButton>(form(), "forward5sButton")), 7000 * kMs);
  EXPECT_EQ(StepFrom(duration - 5000, Control<QPushButton>(form(), "forward5sButton")), (duration - 5000) * kMs);
  EXPECT_EQ(graph().State(), TGraphState::Paused);

  // The timer's text follows the position.
  graph().SetPosition(3250 * kMs);
  Idle();
  // Called directly so the label and bar read the new position now rather than on their own
  // schedule.
  Control<TMediaTrackBar>(form(), "trackBar")->Tick();
  EXPECT_EQ(Control<QLabel>(form(), "positionLabel")->text(), "Position: 0:00:03.2 / 0:00:10.0");
  // One track-bar step per 500 ms, so 3250 ms gives 3250 / 500 = 6 in integer division.
  EXPECT_EQ(Control<TMediaTrackBar>(form(), "trackBar")->maximum(), duration / 500);
  EXPECT_EQ(Control<TMediaTrackBar>(form(), "trackBar")->value(), 6);

  Control<QToolButton>(form(), "playButton")->click();  // play
  Idle();
  EXPECT_EQ(graph().State(), TGraphState::Running);
  Control<QToolButton>(form(), "stopButton")->click();  // stop goes back to 0 and shows the frame there
  Idle();
  EXPECT_EQ(graph().State(), TGraphState::Paused);
  EXPECT_EQ(graph().CurrentPosition(), 0);
  QImage frame;
  // The comma expression grabs the frame again on each retry and passes only when the number drawn
  // into the clip's pixels reads 0, within 5 s.
  QTRY_VERIFY_WITH_TIMEOUT((frame = Control<TVideoWindow>(form(), "videoWindow")->Frame(),
                            test_clips::ReadFrameNumber(frame.constBits(), frame.bytesPerLine(), frame.width(),
                                                        frame.height()) == 0),
                           5000);
}

TEST_F(MediaPlayerTest, TheVideoWindowShowsTheGraphsFrame) {
  Open();
  graph().Pause();
  graph().SetPosition(2000 * kMs);
  Idle();
  // Waits for any frame at all before reading numbers, since the window may not have one right
  // after the seek.
  QTRY_VERIFY_WITH_TIMEOUT(!Control<TVideoWindow>(form(), "videoWindow")->Frame().isNull(), 5000);
  QImage frame = Control<TVideoWindow>(form(), "videoWindow")->Frame();
  // 2000 ms at 40 ms a frame is frame 50.
  QTRY_VERIFY_WITH_TIMEOUT((frame = Control<TVideoWindow>(form(), "videoWindow")->Frame(),
                            test_clips::ReadFrameNumber(frame.constBits(), frame.bytesPerLine(), frame.width(),
                                                        frame.height()) == 50),
                           5000);
  // The frame is the clip's own 160 x 120, not scaled to the window.
  EXPECT_EQ(frame.size(), QSize(160, 120));
}

TEST_F(MediaPlayerTest, AFileThatCannotBeRenderedLeavesAUsableWindow) {
  const std::string text = "this is not a video";
  test_clips::TempFile junk(std::vector<uint8_t>(text.begin(), text.end()), ".avi");
  dialogs.answers.push_back(QString::fromStdString(junk.path()));
  // No Idle here: the render fails, and the test goes straight on to the message.
  Control<QPushButton>(form(), "openButton")->click();
  ASSERT_EQ(dialogs.messages.size(), 1);
  // Said as it is: no decoder would help a text file.
  EXPECT_TRUE(dialogs.messages[0].contains(": the file format is not recognised")) << dialogs.messages[0].toStdString();
  EXPECT_TRUE(dialogs.errors.isEmpty());
  EXPECT_EQ(Control<QLineEdit>(form(), "fileNameEdit")->text().toStdString(), junk.path());
  // Play and a step on the file that failed must be harmless: they raise no error dialog.
  Control<QToolButton>(form(), "playButton")->click();
  Control<QPushButton>(form(), "forward100msButton")->click();
  EXPECT_TRUE(dialogs.errors.isEmpty());

  Open();  // the window still opens a good clip
  // Still one message, so opening the good clip added none.
  EXPECT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(Control<QPlainTextEdit>(form(), "infoText")->toPlainText().endsWith("WidthxHeight=160 x 120"));
}

}  // namespace
