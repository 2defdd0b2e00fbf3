// The player's logic and handlers against a graph whose positions are exact.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>

#include "tests/app/controls.h"
#include "app/app_start.h"
#include "app/form1.h"
#include "app/media_widgets.h"
#include "app/settings.h"
#include "capture/time_text.h"
#include "capture/video_player.h"
#include "tests/app/fake_graph.h"
#include "tests/app/scripted_dialogs.h"

namespace {

// Tenths are cut, not rounded: 1999 ms shows as 1.9 and 99 ms as 0.0. For 45296789 ms, that is 12
// h, 34 min and 56.789 s, shown as 12:34:56.7. Hours have no upper limit, so the largest int32,
// 2147483647 ms, gives 596 hours, 31 min and 23.6 s.
TEST(TimeToText, FormatsHoursMinutesSecondsAndCutTenths) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, "0:00:00.0"},         {99, "0:00:00.0"},         {250, "0:00:00.2"},
      {1234, "0:00:01.2"},      {1999, "0:00:01.9"},       {59999, "0:00:59.9"},
      {61999, "0:01:01.9"},     {3600000, "1:00:00.0"},    {45296789, "12:34:56.7"},
      {2147483647, "596:31:23.6"},
  };
  for (const auto& [ms, text] : cases) EXPECT_EQ(TimeToText(ms), text) << ms;
}

// A step that would reach 0 or go below it gives no target, and so does a step that would reach
// the duration or pass it. From 150 ms, Back100ms lands on 50 ms, but from 100 ms it would land on
// 0 and is refused. Forward100ms from 9899 ms lands on 9999 ms, one below the 10000 ms duration.
TEST(StepTarget, GuardsKeepTheStepInsideTheMedia) {
  const int64_t ms = 10000;  // 100 ns units per millisecond
  struct Case {
    TSeekStep step;
    int64_t positionMs;
    int64_t durationMs;
    std::optional<int64_t> targetMs;
  };
  const Case cases[] = {
      {TSeekStep::Back100ms, 100, 10000, std::nullopt},
      {TSeekStep::Back100ms, 150, 10000, 50},
      {TSeekStep::Back5s, 5000, 10000, std::nullopt},
      {TSeekStep::Back5s, 5001, 10000, 1},
      {TSeekStep::Forward100ms, 9900, 10000, std::nullopt},
      {TSeekStep::Forward100ms, 9899, 10000, 9999},
      {TSeekStep::Forward5s, 5000, 10000, std::nullopt},
      {TSeekStep::Forward5s, 4999, 10000, 9999},
      // Past 2^31 ms (about 25 days) nothing wraps.
      {TSeekStep::Forward5s, 3000000000LL, 4000000000LL, 3000005000LL},
      {TSeekStep::Back5s, 3000000000LL, 4000000000LL, 2999995000LL},
  };
  for (const Case& c : cases) {
    // The position goes in and the target comes out in 100 ns units, while the duration goes in as
    // milliseconds; the comparison scales the expected target by ms.
    const std::optional<int64_t> target = StepTarget(c.step, c.positionMs * ms, c.durationMs);
    ASSERT_EQ(target.has_value(), c.targetMs.has_value()) << c.positionMs;
    if (target) {
      EXPECT_EQ(*target, *c.targetMs * ms) << c.positionMs;
    }
  }
}

// Filters are listed last to first, and so are each filter's output pins and each pin's media
// types. Input pins are skipped. Each pin repeats its filter's name, so Splitter appears twice, v0
// before a0. A blank line and the picture size close the text.
TEST(GetVideoInfo, ListsOutputPinsLastToFirstThenThePictureSize) {
  TFakeGraph graph;
  EXPECT_EQ(GetVideoInfo(graph), "");  // inactive
  graph.active = true;
  graph.filters = {
      {"clip.avi", {{true, {"Major Type: Stream - Sub Type: AVI Format: none"}}}},
      {"Video Decoder",
       {{false, {"never shown"}},
        {true, {"Major Type: Video - Sub Type: RGB24 Format: 160x120", "Major Type: Video - Sub Type: YUV"}}}},
      {"Splitter", {{true, {"a0"}}, {true, {"v0"}}}},
  };
  graph.videoSize = TVideoSize{160, 120};
  EXPECT_EQ(GetVideoInfo(graph),
            "Splitter\n   [v0]\nSplitter\n   [a0]\n"
            "Video Decoder\n   [Major Type: Video - Sub Type: YUV]\n"
            "   [Major Type: Video - Sub Type: RGB24 Format: 160x120]\n"
            "clip.avi\n   [Major Type: Stream - Sub Type: AVI Format: none]\n"
            "\nWidthxHeight=160 x 120");
}

// The fake graph is configured before TVaglo takes ownership of it; the raw pointer stays valid
// for the whole test so each case can script the graph and read its calls and state.
class PlayerTest : public ::testing::Test {
 protected:
  PlayerTest() {
    auto fake = std::make_unique<TFakeGraph>();
    graph = fake.get();
    graph->durationMs = 10000;
    graph->filters = {{"Video Renderer", {{false, {"in"}}}}, {"clip.mpg", {{true, {"Major Type: Video"}}}}};
    graph->videoSize = TVideoSize{160, 120};
    vaglo = std::make_unique<TVaglo>(std::move(fake));
  }

  // The path is queued as the file dialog's answer before the click, because the Open handler asks
  // the scripted dialogs for it.
  void Open(const QString& path = "/videos/clip.mpg") {
    dialogs.answers.push_back(path);
    Control<QPushButton>(form(), "openButton")->click();
  }
  TForm1& form() { return *vaglo->Form1; }

  TScriptedDialogs dialogs;
  TFakeGraph* graph;
  std::unique_ptr<TVaglo> vaglo;
};

// Marks set before the open must come back as zero, which shows that opening resets them rather
// than keeping them from an earlier video.
TEST_F(PlayerTest, OpenRendersRunsAndResetsTheMarks) {
  form().startpos = 1000;
  form().endpos = 2000;
  Open();
  EXPECT_EQ(Control<QLineEdit>(form(), "fileNameEdit")->text(), "/videos/clip.mpg");
  EXPECT_EQ(form().startpos, 0);
  EXPECT_EQ(form().endpos, 0);
  EXPECT_EQ(Control<QLabel>(form(), "rangeLabel")->text(), "0:00:00.0 <-->0:00:00.0\n[0Frames,0:00:00.0]");
  // The graph is torn down and rebuilt before the file is rendered, and the volume is applied only
  // after Run, with the slider's starting value of -1500.
  EXPECT_EQ(graph->calls, (std::vector<std::string>{"Deactivate", "Activate", "RenderFile /videos/clip.mpg",
                                                     "Run", "SetVolume -1500"}));
  EXPECT_EQ(Control<QSlider>(form(), "volumeSlider")->value(), -1500);
  EXPECT_EQ(Control<QPlainTextEdit>(form(), "infoText")->toPlainText(),
            "clip.mpg\n   [Major Type: Video]\n\nWidthxHeight=160 x 120");
  // These are the controls that need a playing video; a failed open leaves at least the convert
  // button disabled.
  for (QWidget* enabled : std::initializer_list<QWidget*>{Control<QPushButton>(form(), "captureJpegButton"), Control<QPushButton>(form(), "convertButton"), Control<TMediaTrackBar>(form(), "trackBar"),
                                                          Control<QPushButton>(form(), "back100msButton"), Control<QPushButton>(form(), "forward100msButton")})
    EXPECT_TRUE(enabled->isEnabled()) << enabled->objectName().toStdString();
  EXPECT_TRUE(dialogs.messages.isEmpty());
  // The filters are the ones the open dialog was last given; the first entry must cover the listed
  // video and audio extensions.
  const QList<TFileFilter> filters = dialogs.lastFilters;
  ASSERT_FALSE(filters.isEmpty());
  EXPECT_EQ(filters[0].description, "video clips");
  for (const char* pattern : {"*.mpg", "*.mpeg", "*.avi", "*.wav", "*.mp3", "*.asf", "*.wmv"})
    EXPECT_TRUE(filters[0].patterns.contains(pattern)) << pattern;
}

TEST_F(PlayerTest, CancellingTheOpenChangesNothing) {
  form().startpos = 1000;
  // An empty optional stands for a cancelled dialog: no graph call is made, the file name keeps
  // its placeholder and the start mark stays at 1000.
  dialogs.answers.push_back(std::nullopt);
  Control<QPushButton>(form(), "openButton")->click();
  EXPECT_TRUE(graph->calls.empty());
  EXPECT_EQ(Control<QLineEdit>(form(), "fileNameEdit")->text(), "Open file");
  EXPECT_EQ(form().startpos, 1000);
  EXPECT_FALSE(Control<QPushButton>(form(), "convertButton")->isEnabled());
}

// A render failure shows one message with the decoder help link and no error box. The window stays
// usable, so a second open of a good file works and adds no message.
TEST_F(PlayerTest, AFileThatCannotBeRenderedGivesTheDecoderMessageAndAUsableWindow) {
  graph->renderFails = true;
  graph->filters.clear();
  graph->videoSize.reset();
  Open("/videos/broken.avi");
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.messages[0], "Please install correct encoder for the video. \n Visit " + DecoderHelpUrl() +
                                     " to get more information !");
  EXPECT_TRUE(DecoderHelpUrl().startsWith("https://"));
  EXPECT_TRUE(dialogs.errors.isEmpty());
  EXPECT_EQ(Control<QLineEdit>(form(), "fileNameEdit")->text(), "/videos/broken.avi");
  // Nothing plays: the information is the empty one and nothing can be captured.
  EXPECT_EQ(Control<QPlainTextEdit>(form(), "infoText")->toPlainText(), "Video Information");
  EXPECT_FALSE(Control<QPushButton>(form(), "convertButton")->isEnabled());
  EXPECT_TRUE(Control<QPushButton>(form(), "openButton")->isEnabled());

  graph->renderFails = false;
  Open("/videos/good.avi");
  EXPECT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(Control<QLineEdit>(form(), "fileNameEdit")->text(), "/videos/good.avi");
}

// The marks are reset before Run is called, so the start mark is already 0 when the run fails,
// while the file name stays. Information and capture stay in their empty state.
TEST_F(PlayerTest, ARunFailureEndsTheOpenInTheErrorBoxKeepingWhatWasSet) {
  graph->runFails = true;
  form().startpos = 500;
  Open();
  EXPECT_EQ(dialogs.errors, QStringList{"cannot run the graph"});
  EXPECT_EQ(Control<QLineEdit>(form(), "fileNameEdit")->text(), "/videos/clip.mpg");
  EXPECT_EQ(form().startpos, 0);
  EXPECT_FALSE(Control<QPushButton>(form(), "convertButton")->isEnabled());
  EXPECT_EQ(Control<QPlainTextEdit>(form(), "infoText")->toPlainText(), "Video Information");
}

TEST_F(PlayerTest, TransportButtons) {
  // Before any open the graph is inactive, so Play must not reach it at all.
  Control<QToolButton>(form(), "playButton")->click();  // Play does nothing before an open
  EXPECT_TRUE(graph->calls.empty());
  Open();
  Control<QToolButton>(form(), "pauseButton")->click();
  EXPECT_EQ(graph->state, "paused");
  Control<QToolButton>(form(), "playButton")->click();
  EXPECT_EQ(graph->state, "running");
  // 42000000 in 100 ns units is 4.2 s; Stop must bring the position back to 0 and leave the graph
  // paused, not stopped.
  graph->position = 42000000;
  Control<QToolButton>(form(), "stopButton")->click();
  // Stopped, back at 0 and cued there, so the picture shown is the first one.
  EXPECT_EQ(graph->state, "paused");
  EXPECT_EQ(graph->position, 0);
}

// Each case starts with the graph running. The click pauses it even when the step is refused. The
// label is set to "old" so that a refused step, which leaves the label alone, can be told apart
// from one that rewrites it.
TEST_F(PlayerTest, StepSeeksPauseMoveAndShowThePosition) {
  Open();
  struct Case {
    QPushButton* button;
    int64_t fromMs;
    int64_t toMs;
    const char* text;
  };
  const Case cases[] = {
      {Control<QPushButton>(form(), "back100msButton"), 150, 50, "Position: 0:00:00.0 / 0:00:10.0"},
      {Control<QPushButton>(form(), "back100msButton"), 100, 100, nullptr},
      {Control<QPushButton>(form(), "back5sButton"), 5001, 1, "Position: 0:00:00.0 / 0:00:10.0"},
      {Control<QPushButton>(form(), "back5sButton"), 5000, 5000, nullptr},
      {Control<QPushButton>(form(), "forward100msButton"), 9899, 9999, "Position: 0:00:09.9 / 0:00:10.0"},
      {Control<QPushButton>(form(), "forward100msButton"), 9900, 9900, nullptr},
      {Control<QPushButton>(form(), "forward5sButton"), 1234, 6234, "Position: 0:00:06.2 / 0:00:10.0"},
      {Control<QPushButton>(form(), "forward5sButton"), 5000, 5000, nullptr},
  };
  for (const Case& c : cases) {
    graph->position = c.fromMs * 10000;
    graph->state = "running";
    Control<QLabel>(form(), "positionLabel")->setText("old");
    c.button->click();
    EXPECT_EQ(graph->state, "paused");
    EXPECT_EQ(graph->position, c.toMs * 10000) << c.fromMs;
    EXPECT_EQ(Control<QLabel>(form(), "positionLabel")->text(), c.text ? c.text : "old") << c.fromMs;
  }
}

// The button is enabled by hand because it stays disabled until a video opens; on an inactive
// graph the label falls back to zero for both position and duration.
TEST_F(PlayerTest, StepSeekOnAnInactiveGraphShowsZero) {
  Control<QPushButton>(form(), "forward100msButton")->setEnabled(true);
  Control<QPushButton>(form(), "forward100msButton")->click();
  EXPECT_EQ(Control<QLabel>(form(), "positionLabel")->text(), "Position: 0:00:00.0 / 0:00:00.0");
}

// A 200000 ms duration gives a maximum of 400, so each slider step is 500 ms, and 12.5 s maps to
// 25. While the thumb is held, Tick leaves the label alone. Releasing at 100 seeks to 100 × 200000
// / 400 = 50000 ms, which the next Tick shows.
TEST_F(PlayerTest, TrackBarTimerFollowsThePositionUnlessTheThumbIsHeld) {
  graph->durationMs = 200000;
  Open();
  graph->position = 12500 * 10000LL;
  Control<TMediaTrackBar>(form(), "trackBar")->Tick();
  EXPECT_EQ(Control<QLabel>(form(), "positionLabel")->text(), "Position: 0:00:12.5 / 0:03:20.0");
  EXPECT_EQ(Control<TMediaTrackBar>(form(), "trackBar")->maximum(), 400);
  EXPECT_EQ(Control<TMediaTrackBar>(form(), "trackBar")->value(), 25);

  Control<TMediaTrackBar>(form(), "trackBar")->setSliderDown(true);
  graph->position = 20000 * 10000LL;
  Control<TMediaTrackBar>(form(), "trackBar")->Tick();
  EXPECT_EQ(Control<QLabel>(form(), "positionLabel")->text(), "Position: 0:00:12.5 / 0:03:20.0");
  Control<TMediaTrackBar>(form(), "trackBar")->setSliderPosition(100);
  Control<TMediaTrackBar>(form(), "trackBar")->setSliderDown(false);  // releasing seeks to stop position x 100 / 400
  EXPECT_EQ(graph->position, 50000 * 10000LL);
  Control<TMediaTrackBar>(form(), "trackBar")->Tick();
  EXPECT_EQ(Control<QLabel>(form(), "positionLabel")->text(), "Position: 0:00:50.0 / 0:03:20.0");
}

// Each slider change sends exactly one SetVolume with the slider's value, the ends -10000 and 0
// included; once the graph reports no audio, changes send nothing.
TEST_F(PlayerTest, VolumeSliderSetsTheGraphVolume) {
  Open();
  graph->calls.clear();
  Control<QSlider>(form(), "volumeSlider")->setValue(-10000);
  Control<QSlider>(form(), "volumeSlider")->setValue(0);
  EXPECT_EQ(graph->calls, (std::vector<std::string>{"SetVolume -10000", "SetVolume 0"}));
  graph->hasAudio = false;
  graph->calls.clear();
  Control<QSlider>(form(), "volumeSlider")->setValue(-300);
  EXPECT_TRUE(graph->calls.empty());
}

}  // namespace
