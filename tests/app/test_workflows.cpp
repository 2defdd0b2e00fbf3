// The window's workflows: marks, the sequence capture, the frame list and its
// preview, the build and its save, the animated preview and the still capture.
// The clip tests drive the real media graph with clips made by the tests; the
// frame page tests start from drawn frame files.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "tests/app/controls.h"
#include "app/animation_view.h"
#include "app/app_start.h"
#include "app/form1.h"
#include "app/frame_thumbnails.h"
#include "app/media_widgets.h"
#include "app/message_form.h"
#include "app/progress.h"
#include "app/safe_save.h"
#include "app/spin_edit.h"
#include "capture/range_marks.h"
#include "capture/sequence_capture.h"
#include "capture/time_text.h"
#include "gif/gif_image.h"
#include "platform/media/media_graph.h"
#include "tests/app/fake_graph.h"
#include "tests/app/frame_page_fixture.h"
#include "tests/app/scripted_dialogs.h"
#include "tests/app/workflow_support.h"

namespace {

// A frame list entry with no file behind it, as an earlier capture left it.
TFrameEntry ListedFrame(const char* caption) {
  // Only the caption is set, and every other field keeps its default value, so the entry has a
  // caption in the list but no frame file of its own.
  TFrameEntry entry;
  entry.caption = caption;
  return entry;
}

namespace fs = std::filesystem;
using test_clips::ClipContainer;
using test_clips::ClipOptions;
using test_clips::FrameAtMs;
using test_clips::TempClip;

// SeekTo multiplies by this, so SeekTo(3500) hands the graph 3500 * 10000 = 35,000,000, and the
// fake graph's position is set the same way, e.g. 2000 * kMs for 2 s.
constexpr int64_t kMs = 10000;  // 100 ns units per millisecond
constexpr int kFps = 25;
// The suite's clip is made with this count and kFps, and FrameAtMs gets the same two values, so
// expected frame numbers always refer to that clip.
constexpr int kClipFrames = 125;  // 5 s

// Reads the whole file in binary mode through stream iterators. A file that cannot be opened gives
// an empty vector, not an error.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates or truncates the file. The tests use it to put a known older content in place before a
// save, then read it back to see whether the save replaced it.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Files in `folder` whose names start with "." (private files of a save).
int HiddenFiles(const std::string& folder) {
  // Only the folder's top level is scanned. The tests expect zero after each save or refused save,
  // so a dot-named file left behind fails them.
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().front() == '.') ++count;
  return count;
}

// Presses the progress window's Cancel once `when` holds, checking at every
// pass of the event loop.
class TCancelWhen {
 public:
  // The timer belongs to this object, so the watch lasts only while the object is in scope. The
  // tests build one just before the click that starts a long job, and the job's own event loop
  // makes the timer fire. vaglo is captured by reference and must outlive this object.
  TCancelWhen(TVaglo& vaglo, std::function<bool()> when) {
    // A zero interval makes the timer fire on each pass of whichever event loop is running, which
    // lets the check run while the clicked handler has not yet returned.
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this, &vaglo, when] {
      // Both must hold: the progress window must be shown and the condition must be true.
      // Otherwise the next pass checks again, so Cancel is never pressed before the progress
      // window exists.
      if (!vaglo.MessageForm->isVisible() || !when()) return;
      // A real mouse click, so the cancel goes through the button's signal the way a user's press
      // would.
      QTest::mouseClick(vaglo.MessageForm->cancelButton, Qt::LeftButton);
      // Stopping after the first press means one object cancels at most one job.
      timer_.stop();
    });
    timer_.start();
  }

 private:
  QTimer timer_;
};

// Runs the real media graph on one AVI clip made for the whole suite. Each test gets its own
// temporary folder, scripted dialogs and window.
class ClipWorkflowTest : public ::testing::Test {
 protected:
  // The clip is made once, since the tests only read it. 125 frames at 25 fps gives the 5 s clip
  // that every FrameAtMs call below assumes.
  static void SetUpTestSuite() {
    ClipOptions options;
    options.container = ClipContainer::Avi;
    options.frames = kClipFrames;
    options.fps = kFps;
    // The clip is kept behind a static pointer so it outlives every test of the suite. It is
    // deleted in TearDownTestSuite.
    clip = new TempClip(options);
  }
  static void TearDownTestSuite() {
    delete clip;
    // Reset so a later suite run cannot reach a deleted clip through the pointer.
    clip = nullptr;
  }

  void SetUp() override {
    // Without the temporary folder, frame files would have nowhere to go, so the test stops here.
    ASSERT_TRUE(dir.isValid());
    // Captured frame files go into a "frames" folder inside the test's own temporary folder, given
    // as a path ending in a slash.
    form().frameFolder = Dir("frames") + "/";
    // The window is shown so that the isVisible checks on arrows, pictures and thumbnails reflect
    // what is on screen.
    form().show();
  }

  // With no name this returns the temporary folder itself. Otherwise it joins the name with a
  // slash, e.g. Dir("out.gif") gives "<tmp>/out.gif".
  std::string Dir(const std::string& name = "") const {
    return name.empty() ? dir.path().toStdString() : dir.path().toStdString() + "/" + name;
  }
  TForm1& form() { return *vaglo.Form1; }
  TMediaGraph& graph() { return *form().FilterGraph1().Media(); }
  // Waits up to 10 s for the graph to settle. Being an ASSERT inside a void helper, a failure ends
  // this helper but not the calling test.
  void Idle() { ASSERT_TRUE(graph().WaitUntilIdle(std::chrono::seconds(10))); }

  // Each clip test starts here: the clip is opened through the Open button, then paused, with a
  // wait after each step so the graph has settled.
  void OpenPaused() {
    // The answer is queued before the click, because the scripted dialogs hand out queued answers
    // in order when the window asks.
    dialogs.answers.push_back(QString::fromStdString(clip->path()));
    Control<QPushButton>(form(), "openButton")->click();
    Idle();
    Control<QToolButton>(form(), "pauseButton")->click();
    Idle();
  }
  // Moves the graph directly rather than through the window's controls, converting milliseconds to
  // the graph's 100 ns units.
  void SeekTo(int64_t ms) {
    graph().SetPosition(ms * kMs);
    Idle();
  }

  static TempClip* clip;
  QTemporaryDir dir;
  // Every dialog the window opens takes its answer or choice from here and records its errors,
  // messages and questions, which the tests then check.
  TScriptedDialogs dialogs;
  // Declared after dialogs, so the window is built after the scripted dialogs and destroyed before
  // them.
  TVaglo vaglo;
};

TempClip* ClipWorkflowTest::clip = nullptr;

TEST_F(ClipWorkflowTest, MarksCaptureExcludeRebuildAndSave) {
  OpenPaused();
  SeekTo(1000);
  Control<QPushButton>(form(), "setStartButton")->click();
  SeekTo(3500);
  Control<QPushButton>(form(), "setEndButton")->click();
  // The span is 3500 - 1000 = 2500 ms. At the latency in effect this is 10 frames, and the 100 ms
  // set below gives 2500 / 100 = 25.
  EXPECT_EQ(Control<QLabel>(form(), "rangeLabel")->text(), "0:00:01.0 <-->0:00:03.5\n[10Frames,0:00:02.5]");
  // All four marks, the two arrows and the two frame pictures, must be shown once both ends are
  // set.
  for (TPictureBox* mark : {Control<TPictureBox>(form(), "startArrow"), Control<TPictureBox>(form(), "endArrow"), Control<TPictureBox>(form(), "startPicture"), Control<TPictureBox>(form(), "endPicture")})
    EXPECT_TRUE(mark->isVisible()) << mark->objectName().toStdString();
  EXPECT_FALSE(Control<TPictureBox>(form(), "startPicture")->pixmap().isNull());
  EXPECT_FALSE(Control<TPictureBox>(form(), "endPicture")->pixmap().isNull());

  Control<TSpinEdit>(form(), "latencyEdit")->SetValue(100);
  EXPECT_EQ(Control<QLabel>(form(), "rangeLabel")->text(), "0:00:01.0 <-->0:00:03.5\n[25Frames,0:00:02.5]");
  // Back to 250 ms, so the capture takes 2500 / 250 = 10 frames at 1000, 1250, ..., 3250 ms. The
  // end mark at 3500 ms is not captured.
  Control<TSpinEdit>(form(), "latencyEdit")->SetValue(250);

  Control<QPushButton>(form(), "convertButton")->click();
  // Any error or message here means the capture was refused or failed, and the checks that follow
  // would mean nothing.
  ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("; ").toStdString();
  ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();

  // The list, the page and its tabs.
  ASSERT_EQ(Control<QListWidget>(form(), "frameList")->count(), 10);
  // section keeps only the first line of the item's text, the number and time caption.
  EXPECT_EQ(Control<QListWidget>(form(), "frameList")->item(0)->text().section('\n', 0, 0), "1 (0:00:01.000)");
  // The tenth frame is at 1000 + 9 * 250 = 3250 ms.
  EXPECT_EQ(Control<QListWidget>(form(), "frameList")->item(9)->text().section('\n', 0, 0), "10 (0:00:03.250)");
  // The capture made each thumbnail from its frame in memory.
  EXPECT_EQ(form().Thumbnails().Waiting(), 0);
  // Each listed frame's thumbnail is found by its file name and must be 80x60. A zero Waiting
  // count shows none were left queued.
  for (const TFrameEntry& frame : form().FrameList().frames)
    EXPECT_EQ(form().Thumbnails().Find(frame.file_name).size(), QSize(80, 60)) << frame.caption;
  // After a capture the animation page is current and shown, while the stills page is hidden.
  QTabWidget* pages = Control<QTabWidget>(form(), "pages");
  EXPECT_EQ(pages->currentWidget(), Control<QWidget>(form(), "animationPage"));
  EXPECT_TRUE(pages->isTabVisible(pages->indexOf(Control<QWidget>(form(), "animationPage"))));
  EXPECT_FALSE(pages->isTabVisible(pages->indexOf(Control<QWidget>(form(), "stillsPage"))));
  // Building, saving, removing, restoring and going back must all be possible once a capture has
  // built its animation.
  for (QPushButton* button :
       {Control<QPushButton>(form(), "rebuildButton"), Control<QPushButton>(form(), "saveGifButton"), Control<QPushButton>(form(), "removeFramesButton"), Control<QPushButton>(form(), "restoreFramesButton"), Control<QPushButton>(form(), "gifBackButton")})
    EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
  EXPECT_EQ(Control<QLabel>(form(), "statusLabel")->text(), "Build Animation GIF Finished");

  // Frame n is the clip's frame at 1000 + (n - 1) * 250 ms.
  for (int n = 1; n <= 10; ++n)
    EXPECT_EQ(FrameNumberOfFile(form().Frames().FrameFile(n)), FrameAtMs(1000 + (n - 1) * 250, kFps, kClipFrames))
        << "frame file " << n;

  // The animation plays in the preview.
  TGIFImage* shown = form().Animation().Animation();
  // The capture built an animation and handed it to the preview.
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Frames->ItemCount(), 10);
  // Waits up to 5 s for three painted frames. This shows the preview advances on its own rather
  // than showing a single picture.
  QTRY_VERIFY_WITH_TIMEOUT(form().Animation().FramesPainted() >= 3, 5000);

  // Leave out frames 1 and 2, then save (which builds again).
  Control<QListWidget>(form(), "frameList")->item(0)->setSelected(true);
  // Selecting items 0 and 1 picks list frames 1 and 2. Removing them marks them with "[X]" and
  // keeps them in the list.
  Control<QListWidget>(form(), "frameList")->item(1)->setSelected(true);
  Control<QPushButton>(form(), "removeFramesButton")->click();
  EXPECT_EQ(Control<QListWidget>(form(), "frameList")->item(0)->text().section('\n', 0, 0), "[X]1 (0:00:01.000)");
  EXPECT_EQ(Control<QListWidget>(form(), "frameList")->item(1)->text().section('\n', 0, 0), "[X]2 (0:00:01.250)");
  const std::string saved = Dir("out.gif");
  // An older file at the target lets the decode below prove that the save replaced it.
  WriteText(saved, "an older file");
  // This answers the save dialog that the Save click opens.
  dialogs.answers.push_back(QString::fromStdString(saved));
  Control<QPushButton>(form(), "saveGifButton")->click();
  ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("; ").toStdString();

  // The saved file is decoded with giflib, apart from the program's own GIF code.
  const GiflibImage gif = DecodeWithGiflib(ReadBytes(saved));
  EXPECT_EQ(gif.width, 160);
  EXPECT_EQ(gif.height, 120);
  // In the GIF looping extension a count of 0 means the animation repeats forever.
  EXPECT_EQ(gif.loopCount, 0);
  // 10 frames less the 2 left out gives 8.
  ASSERT_EQ(gif.frames.size(), 8u);
  const std::vector<int> numbersShown = FrameNumbersShown(gif);
  for (size_t i = 0; i < gif.frames.size(); ++i) {
    // A delay of 25 hundredths of a second matches the 250 ms latency.
    EXPECT_EQ(gif.frames[i].delay, 25) << i;
    // With files 1 and 2 left out, GIF frame i shows frame file i + 3, e.g. GIF frame 0 shows file
    // 3.
    EXPECT_EQ(numbersShown[i], FrameNumberOfFile(form().Frames().FrameFile(int(i) + 3))) << i;
  }
  // Replacing the older out.gif left none of the save's private dot files behind.
  EXPECT_EQ(HiddenFiles(Dir()), 0);
}

TEST_F(ClipWorkflowTest, CancelOffersTheFramesCapturedSoFarOrTheListBefore) {
  OpenPaused();
  // An earlier list entry makes the capture first ask whether to save that list.
  form().AppendFrame(ListedFrame("old"), QPixmap(80, 60));
  // The marks are set directly: 0 to 4000 ms at the 100 ms latency set next.
  form().startpos = 0;
  form().endpos = 4000;
  Control<TSpinEdit>(form(), "latencyEdit")->SetValue(100);  // 40 frames
  // The canceller is made inside the lambda, so it lives only while the click runs. The tests
  // check the results right after the click, so the click returns only once the capture and its
  // questions are done.
  auto captureCancelledAfter = [this](const QString& status) {
    // The status label counts captured/total, so waiting for "3/40" cancels after the third frame.
    TCancelWhen cancel(vaglo, [this, status] { return Control<QLabel>(form(), "statusLabel")->text() == status; });
    Control<QPushButton>(form(), "convertButton")->click();
  };
  dialogs.choices = {1, 0};  // go on without saving the list before, then keep the new frames
  captureCancelledAfter("3/40");
  ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("; ").toStdString();
  // Two questions: whether to save the list before, and what to do with the cancelled capture.
  ASSERT_EQ(dialogs.questions.size(), 2);
  EXPECT_TRUE(dialogs.questions[1].startsWith("The capture was cancelled after 3 of 40 frames"))
      << dialogs.questions[1].toStdString();
  // The kept frames are at 0, 100 and 200 ms, i.e. (n - 1) * 100.
  ASSERT_EQ(Control<QListWidget>(form(), "frameList")->count(), 3);
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(FrameNumberOfFile(form().Frames().FrameFile(n)), FrameAtMs((n - 1) * 100, kFps, kClipFrames)) << n;
  // No file was written past the third frame.
  EXPECT_FALSE(fs::exists(form().Frames().FrameFile(4)));
  EXPECT_EQ(form().Animation().Animation(), nullptr);  // nothing was built
  EXPECT_EQ(Control<QTabWidget>(form(), "pages")->currentWidget(), Control<QWidget>(form(), "animationPage"));
  EXPECT_FALSE(form().Progress().Running());

  // Going back keeps the three frames and their files.
  const std::string folder = form().Frames().Path();
  // The second choice of 1 goes back to the list before this capture, here the three frames just
  // kept.
  dialogs.choices = {1, 1};
  // From 1000 to the unchanged 4000 ms at 100 ms gives 30 frames, hence the "2/30" wait.
  form().startpos = 1000;
  captureCancelledAfter("2/30");
  // This capture asked its own two questions, four in all.
  ASSERT_EQ(dialogs.questions.size(), 4);
  EXPECT_EQ(form().Frames().Path(), folder);
  ASSERT_EQ(Control<QListWidget>(form(), "frameList")->count(), 3);
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(FrameNumberOfFile(form().Frames().FrameFile(n)), FrameAtMs((n - 1) * 100, kFps, kClipFrames)) << n;
  EXPECT_EQ(Control<QLabel>(form(), "statusLabel")->text(), "Capture cancelled: the frame list is as it was.");
}

TEST_F(ClipWorkflowTest, ASoundOnlyFileIsRefusedAtOnceAndTheFrameListStays) {
  // A sound-only MP3 clip, made just for this test and dropped at its end.
  ClipOptions options;
  options.container = ClipContainer::Mp3;
  const TempClip sound(options);
  // The listed entry must survive both the open and the refused captures.
  form().AppendFrame(ListedFrame("1 (0:00:00.200)"), QPixmap(80, 60));
  dialogs.answers.push_back(QString::fromStdString(sound.path()));
  Control<QPushButton>(form(), "openButton")->click();
  Idle();
  // Said at the open, and nothing offers to capture what is not there.
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].contains("has no picture")) << dialogs.messages[0].toStdString();
  // Both capture buttons are disabled because the file has no picture, while the mark buttons stay
  // enabled.
  EXPECT_FALSE(Control<QPushButton>(form(), "convertButton")->isEnabled());
  EXPECT_FALSE(Control<QPushButton>(form(), "captureJpegButton")->isEnabled());
  EXPECT_TRUE(Control<QPushButton>(form(), "setStartButton")->isEnabled());  // it still plays
  // The capture itself refuses too, should it be reached.
  form().startpos = 0;
  form().endpos = 1000;
  // The handlers are run through RunHandler, since clicks on their disabled buttons would not
  // reach them.
  RunHandler(&form(), [this] { form().ConvertClick(); });
  RunHandler(&form(), [this] { form().CaptureJpegClick(); });
  // Each handler refuses with one error, and both use the same text.
  EXPECT_EQ(dialogs.errors, (QStringList{kNoPictureMessage, kNoPictureMessage}));
  ASSERT_EQ(Control<QListWidget>(form(), "frameList")->count(), 1);
  EXPECT_EQ(Control<QListWidget>(form(), "frameList")->item(0)->text().section('\n', 0, 0), "1 (0:00:00.200)");
  EXPECT_FALSE(form().Progress().Running());
}

TEST_F(ClipWorkflowTest, AMarkSetAfterStopShowsTheFrameItStores) {
  OpenPaused();
  // The clip moves to 3 s, then Stop sends it back to 0 s before the start mark is set.
  SeekTo(3000);
  Control<QToolButton>(form(), "stopButton")->click();  // Stop: back to 0 s
  Idle();
  Control<QPushButton>(form(), "setStartButton")->click();
  EXPECT_EQ(form().startpos, 0);
  // Converted to RGB888 so ReadFrameNumber gets three bytes per pixel, with the row stride passed
  // alongside.
  const QImage shown = Control<TPictureBox>(form(), "startPicture")->pixmap().toImage().convertToFormat(QImage::Format_RGB888);
  // The picture shows frame 0, which matches the stored start of 0 and not the 3 s frame shown
  // before Stop.
  EXPECT_EQ(test_clips::ReadFrameNumber(shown.constBits(), static_cast<int>(shown.bytesPerLine()), shown.width(),
                                        shown.height()),
            0);
}

TEST_F(ClipWorkflowTest, AClickDuringTheStillCaptureStartsNoSecondOne) {
  OpenPaused();
  SeekTo(2000);
  // Counts every clicked signal of the button, the programmatic one and the timed mouse click
  // alike.
  QSignalSpy clicks(Control<QPushButton>(form(), "captureJpegButton"), &QPushButton::clicked);
  QTimer again;  // one more click, while the capture waits
  // Zero interval and single shot: the extra click fires on the first pass of the event loop that
  // the running capture enters.
  again.setInterval(0);
  again.setSingleShot(true);
  QObject::connect(&again, &QTimer::timeout, [this] { QTest::mouseClick(Control<QPushButton>(form(), "captureJpegButton"), Qt::LeftButton); });
  again.start();
  // The first capture starts here. The timer's click lands while it runs.
  Control<QPushButton>(form(), "captureJpegButton")->click();
  // An inactive timer shows the extra click was made before the capture returned.
  EXPECT_FALSE(again.isActive());
  // Only one clicked signal, so the button did not take the second mouse click and no second
  // capture started.
  EXPECT_EQ(clicks.count(), 1);
  for (int k = 0; k < 5; ++k) {
    TBitmap still;
    // Still files are numbered from 0, and still k must show the frame k places after the one at 2
    // s.
    still.LoadFromFile(form().StillFrames().StillFile(k));
    EXPECT_EQ(FrameNumberOf(still), FrameAtMs(2000, kFps, kClipFrames) + k) << "still " << k;
  }
}

TEST_F(ClipWorkflowTest, StillCaptureWritesFiveSuccessiveFramesAndSavesTheChosenOne) {
  OpenPaused();
  SeekTo(2000);
  // The frame shown at 2 s. The five stills are expected to be this frame and the four after it.
  const int first = FrameAtMs(2000, kFps, kClipFrames);
  Control<QPushButton>(form(), "captureJpegButton")->click();
  ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("; ").toStdString();

  for (int k = 0; k < 5; ++k) {
    TBitmap still;
    still.LoadFromFile(form().StillFrames().StillFile(k));
    EXPECT_EQ(FrameNumberOf(still), first + k) << "still " << k;
  }
  // The stills page is current and shown, while the animation page is hidden, the reverse of a
  // sequence capture.
  QTabWidget* pages = Control<QTabWidget>(form(), "pages");
  EXPECT_EQ(pages->currentWidget(), Control<QWidget>(form(), "stillsPage"));
  EXPECT_TRUE(pages->isTabVisible(pages->indexOf(Control<QWidget>(form(), "stillsPage"))));
  EXPECT_FALSE(pages->isTabVisible(pages->indexOf(Control<QWidget>(form(), "animationPage"))));
  EXPECT_TRUE(Control<QPushButton>(form(), "saveJpegButton")->isEnabled());
  // Five stills give five thumbnails, and the fifth must be on screen.
  EXPECT_TRUE(Control<TPictureBox>(form(), "stillThumbnail5")->isVisible());
  // The position line shows the capture's start, 2 s, and the clip's whole length in the same time
  // text.
  EXPECT_EQ(Control<QLabel>(form(), "positionLabel")->text().toStdString(),
            "Position: 0:00:02.0 / " + TimeToText(static_cast<int32_t>(graph().DurationMs())));
  EXPECT_EQ(FrameNumberOf(form().ChosenStillFrame()), first + 4);  // the last grabbed until one is chosen

  // Thumbnails are numbered from 1, so thumbnail 3 shows still 2, the frame first + 2.
  QTest::mouseClick(Control<TPictureBox>(form(), "stillThumbnail3"), Qt::LeftButton);
  EXPECT_EQ(FrameNumberOf(form().ChosenStillFrame()), first + 2);
  const std::string jpeg = Dir("still.jpg");
  for (int save = 0; save < 2; ++save) {  // the second save replaces the first
    dialogs.answers.push_back(QString::fromStdString(jpeg));
    Control<QPushButton>(form(), "saveJpegButton")->click();
  }
  EXPECT_TRUE(dialogs.errors.isEmpty());
  // The JPEG on disk is the chosen frame, and the two saves left no private dot files.
  EXPECT_EQ(FrameNumberOfFile(jpeg), first + 2);
  EXPECT_EQ(HiddenFiles(Dir()), 0);

  // A folder that does not exist: nothing is written and the user is told.
  dialogs.answers.push_back(QString::fromStdString(Dir("missing/still.jpg")));
  Control<QPushButton>(form(), "saveJpegButton")->click();
  // The missing folder is not created by the save.
  EXPECT_FALSE(fs::exists(Dir("missing")));
  // One message and no file. The save is refused before anything is written.
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].contains("does not exist")) << dialogs.messages[0].toStdString();

  // Going back returns to the player page, and the stills tab stays shown.
  Control<QPushButton>(form(), "jpegBackButton")->click();
  EXPECT_EQ(pages->currentWidget(), Control<QWidget>(form(), "playerPage"));
  EXPECT_TRUE(pages->isTabVisible(pages->indexOf(Control<QWidget>(form(), "stillsPage"))));
}

// The window on a stand-in graph (FramePageTest): marks, the capture's
// refusals, and the frame page on drawn frame files.
TEST_F(FramePageTest, MarksDragEachOtherAndArrowsStayOnTheTrackBar) {
  // The fake graph has a 10 s clip. Its position is set directly, in 100 ns units, before each
  // mark.
  graph->durationMs = 10000;
  // The path only needs to reach the fake graph, so no file is read.
  form.OpenVideo("/videos/clip.mpg");
  graph->position = 2000 * kMs;
  // End first at 2 s, then a start at 3 s, so the marks cross.
  Control<QPushButton>(form, "setEndButton")->click();
  graph->position = 3000 * kMs;
  Control<QPushButton>(form, "setStartButton")->click();  // past the end: the end follows
  EXPECT_EQ(form.startpos, 3000);
  EXPECT_EQ(form.endpos, 3000);
  // Equal marks make a zero span: 0 frames and 0 s.
  EXPECT_EQ(Control<QLabel>(form, "rangeLabel")->text(), "0:00:03.0 <-->0:00:03.0\n[0Frames,0:00:00.0]");
  graph->position = 1000 * kMs;
  Control<QPushButton>(form, "setEndButton")->click();  // before the start: the start follows
  EXPECT_EQ(form.startpos, 1000);
  EXPECT_EQ(form.endpos, 1000);
  // Both arrows meet at the thumb of 1 s.
  auto* bar = Control<TMediaTrackBar>(form, "trackBar");
  auto* startArrow = Control<TPictureBox>(form, "startArrow");
  auto* endArrow = Control<TPictureBox>(form, "endArrow");
  // The start arrow's right edge touches the end arrow's left edge where both marks meet.
  EXPECT_EQ(startArrow->x() + startArrow->width(), endArrow->x());
  // The end arrow sits 10 pixels right of the x that MarkArrowX gives for the 1 s thumb.
  EXPECT_EQ(endArrow->x(), MarkArrowX(2, bar->width(), bar->maximum(), bar->x()) + 10);
  // Marks set right after the position moved (before the thumb's timer
  // fired) are drawn at their own positions, not where the thumb was.
  graph->position = 4000 * kMs;
  Control<QPushButton>(form, "setEndButton")->click();
  EXPECT_EQ(endArrow->x(), MarkArrowX(8, bar->width(), bar->maximum(), bar->x()) + 10);
  // The end arrow has moved clear of the start arrow, which stayed at 1 s.
  EXPECT_GT(endArrow->x(), startArrow->x() + startArrow->width());
  // Crossing marks drag each other silently, with no message.
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(FramePageTest, CaptureRefusalsAndAnInactiveGraph) {
  // One refused or silent convert. start and end go straight into the window's marks in
  // milliseconds, and active sets the fake graph's state.
  struct Case {
    int32_t start, end;
    bool active;
    const char* message;  // null: no message
  };
  // Nothing is captured in any of them, so the frame list stays as it was.
  const Case cases[] = {
      {0, 125250, true, "Frames more than 500, please change [set start] and [set end] again !"},
      {1000, 1000, true, "Incorrect Start and End positions !"},
      {0, 1000, false, nullptr},
  };
  // One earlier entry, which each case must leave untouched.
  form.AppendFrame(ListedFrame("old"), QPixmap(80, 60));
  for (const Case& c : cases) {
    graph->active = c.active;
    form.startpos = c.start;
    form.endpos = c.end;
    // Cleared per case, so each case's messages are checked alone.
    dialogs.messages.clear();
    // Enabled each time so the click always reaches the handler, whatever the previous case left.
    Control<QPushButton>(form, "convertButton")->setEnabled(true);
    Control<QPushButton>(form, "convertButton")->click();
    if (c.message)
      EXPECT_EQ(dialogs.messages, QStringList{c.message});
    else
      EXPECT_TRUE(dialogs.messages.isEmpty());
    // A disabled rebuild button shows that no capture took place.
    EXPECT_FALSE(Control<QPushButton>(form, "rebuildButton")->isEnabled()) << c.end;
    EXPECT_EQ(Control<QListWidget>(form, "frameList")->item(0)->text().section('\n', 0, 0), "old") << c.end;
    EXPECT_EQ(form.FrameList().frames.size(), 1u) << c.end;
    // The window stays on its first page, so no capture page was opened.
    EXPECT_EQ(Control<QTabWidget>(form, "pages")->currentIndex(), 0);
  }
  EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(FramePageTest, SelectingAFrameShowsItsPreviewWithTheSizeText) {
  // Four drawn 160x120 frames are listed, going by the sizes checked below.
  ListDrawnFrames(4);
  struct Case {
    const char *left, *right, *top, *bottom, *zoom;
    const char* text;
  };
  // Crop is taken from the 160x120 frame before zooming, e.g. left 10 and right 20 leave 130, top
  // 0 and bottom 30 leave 90, and 50% gives 65x45. At 5%, 160x120 gives 8x6.
  const Case cases[] = {
      {"0", "0", "0", "0", "50", "% (80x60)"},
      {"10", "20", "0", "30", "50", "% (65x45)"},
      {"200", "0", "0", "0", "50", "% (65x45)"},  // leaves no width: the last preview stays
      {"0", "0", "0", "0", "5", "% (8x6)"},
      {"0", "0", "0", "0", "100", "% (160x120)"},
  };
  for (const Case& c : cases) {
    Control<TSpinEdit>(form, "cropLeftEdit")->SetText(c.left);
    Control<TSpinEdit>(form, "cropRightEdit")->SetText(c.right);
    Control<TSpinEdit>(form, "cropTopEdit")->SetText(c.top);
    Control<TSpinEdit>(form, "cropBottomEdit")->SetText(c.bottom);
    Control<TSpinEdit>(form, "zoomEdit")->SetText(c.zoom);
    // The size label updates on every edit, with no click needed.
    EXPECT_EQ(Control<QLabel>(form, "previewSizeLabel")->text().toStdString(), c.text) << c.left << " " << c.zoom;
  }

  // Selecting, and deselecting, an item loads its frame as the reference;
  // with no crop, zoom or corners the preview is that frame.
  auto fileImage = [this](int n) {
    // Reads frame file n, numbered from 1, the same way the window loads it.
    TBitmap frame;
    ReadFrameFile(form.Frames().FrameFile(n), frame);
    return BitmapToImage(frame);
  };
  // Converted to BGR888 before comparing, since QImage equality also takes the format into
  // account.
  auto preview = [this] { return Control<TPictureBox>(form, "preview")->pixmap().toImage().convertToFormat(QImage::Format_BGR888); };
  // Item 1 is the list's second entry, so the reference becomes frame file 2.
  Select({1});
  EXPECT_EQ(BitmapToImage(form.ReferenceFrame()), fileImage(2));
  EXPECT_EQ(preview(), fileImage(2));
  // Selecting item 3 as well makes the preview show frame file 4, the item just selected.
  Control<QListWidget>(form, "frameList")->item(3)->setSelected(true);
  EXPECT_EQ(preview(), fileImage(4));
  // Deselecting item 1 shows frame file 2 again, so the changed item, not the remaining selection,
  // sets the preview.
  Control<QListWidget>(form, "frameList")->item(1)->setSelected(false);
  EXPECT_EQ(preview(), fileImage(2));
  // The last case's zoom of 100 with no crop is still in effect.
  EXPECT_EQ(Control<QLabel>(form, "previewSizeLabel")->text(), "% (160x120)");
  EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(FramePageTest, RemoveAndRestoreMarkOnlySelectedItemsOnce) {
  ListDrawnFrames(4);
  // Items 0 and 2, i.e. frames 1 and 3, are marked as left out.
  Select({0, 2});
  Control<QPushButton>(form, "removeFramesButton")->click();
  Control<QPushButton>(form, "removeFramesButton")->click();  // never doubled
  EXPECT_EQ(Control<QListWidget>(form, "frameList")->item(0)->text().section('\n', 0, 0), "[X]1 (frame)");
  EXPECT_EQ(Control<QListWidget>(form, "frameList")->item(1)->text().section('\n', 0, 0), "2 (frame)");
  EXPECT_EQ(Control<QListWidget>(form, "frameList")->item(2)->text().section('\n', 0, 0), "[X]3 (frame)");
  // Item 1 is unmarked and item 2 is marked, and both are restored.
  Select({1, 2});
  // Only selected marked items lose their "[X]". Item 0 was not selected, so it stays marked.
  Control<QPushButton>(form, "restoreFramesButton")->click();
  EXPECT_EQ(Control<QListWidget>(form, "frameList")->item(0)->text().section('\n', 0, 0), "[X]1 (frame)");
  EXPECT_EQ(Control<QListWidget>(form, "frameList")->item(1)->text().section('\n', 0, 0), "2 (frame)");
  EXPECT_EQ(Control<QListWidget>(form, "frameList")->item(2)->text().section('\n', 0, 0), "3 (frame)");
}

TEST_F(FramePageTest, SmallerSizeSelectsNearestOnce) {
  // Floyd-Steinberg is the default dithering at the start.
  ASSERT_TRUE(Control<QRadioButton>(form, "floydSteinbergRadio")->isChecked());
  // Choosing the smaller size also switches the dithering to nearest.
  QTest::mouseClick(Control<QRadioButton>(form, "smallerSizeRadio"), Qt::LeftButton);
  EXPECT_TRUE(Control<QRadioButton>(form, "smallerSizeRadio")->isChecked());
  EXPECT_TRUE(Control<QRadioButton>(form, "nearestRadio")->isChecked());
  EXPECT_FALSE(Control<QRadioButton>(form, "floydSteinbergRadio")->isChecked());
  QTest::mouseClick(Control<QRadioButton>(form, "bestQualityRadio"), Qt::LeftButton);  // "Best Quality" does not switch back
  EXPECT_TRUE(Control<QRadioButton>(form, "nearestRadio")->isChecked());
}

TEST_F(FramePageTest, ASaveWithNothingToBuildSaysSoAndKeepsTheExistingFile) {
  ListDrawnFrames(2);
  Select({0, 1});
  // With both of the two frames left out, there is nothing to build.
  Control<QPushButton>(form, "removeFramesButton")->click();  // every frame left out
  const std::string target = dir.path().toStdString() + "/kept.gif";
  WriteText(target, "the file saved before");
  // Queued only to show below that the save never asked for a file.
  dialogs.answers.push_back(QString::fromStdString(target));
  Control<QPushButton>(form, "saveGifButton")->click();
  EXPECT_TRUE(dialogs.errors.isEmpty());
  EXPECT_EQ(dialogs.messages, QStringList{kNothingToSaveText});
  // The answer is still queued, so no file dialog was opened.
  EXPECT_EQ(dialogs.answers.size(), 1u);  // no file was asked for
  const std::vector<uint8_t> bytes = ReadBytes(target);
  // The existing file is untouched, and no private dot file was left.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "the file saved before");
  EXPECT_EQ(HiddenFiles(dir.path().toStdString()), 0);

  Control<QPushButton>(form, "restoreFramesButton")->click();  // the frames are back; the file dialog is cancelled: nothing happens
  // A nullopt answer plays a cancelled file dialog.
  dialogs.answers = {std::nullopt};
  Control<QPushButton>(form, "saveGifButton")->click();
  EXPECT_TRUE(dialogs.errors.isEmpty());
  // Still just the one earlier message: a cancelled dialog says nothing.
  EXPECT_EQ(dialogs.messages.size(), 1);
}

TEST_F(FramePageTest, NoSaveReplacesTheOpenVideo) {
  // A small file stands as the open input. Its content is checked at the end.
  const std::string video = dir.path().toStdString() + "/video.avi";
  WriteText(video, "the video");
  dialogs.answers = {QString::fromStdString(video)};
  Control<QPushButton>(form, "openButton")->click();
  ListDrawnFrames(2);
  // A chosen still is set so the JPEG save has a picture to write.
  form.SetChosenStill(form.ReferenceFrame());
  // Both save dialogs answer with the open video's own path.
  dialogs.answers = {QString::fromStdString(video), QString::fromStdString(video)};
  Control<QPushButton>(form, "saveGifButton")->click();
  // Enabled by hand, since this test never reaches the stills page that would enable it.
  Control<QPushButton>(form, "saveJpegButton")->setEnabled(true);
  Control<QPushButton>(form, "saveJpegButton")->click();
  // Each of the two saves reports that its target is the input.
  ASSERT_EQ(dialogs.errors.size(), 2);
  for (const QString& error : dialogs.errors) EXPECT_TRUE(error.contains("it is the input")) << error.toStdString();
  const std::vector<uint8_t> bytes = ReadBytes(video);
  // The video's content is the same as before.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "the video");
  EXPECT_EQ(HiddenFiles(dir.path().toStdString()), 0);
}

TEST_F(FramePageTest, SavesIntoAMissingFolderAreRefusedWithOneMessage) {
  ListDrawnFrames(2);
  // Built first, so the GIF save has an animation to write.
  Control<QPushButton>(form, "rebuildButton")->click();
  form.SetChosenStill(form.ReferenceFrame());
  const std::string missing = dir.path().toStdString() + "/missing";
  dialogs.answers = {QString::fromStdString(missing + "/out.gif"), QString::fromStdString(missing + "/out.jpg")};
  Control<QPushButton>(form, "saveGifButton")->click();
  Control<QPushButton>(form, "saveJpegButton")->setEnabled(true);
  Control<QPushButton>(form, "saveJpegButton")->click();
  const QString said = "The folder \"" + QString::fromStdString(missing) + "\" does not exist. Nothing was saved.";
  // Each save gives the same message once, naming the missing folder.
  EXPECT_EQ(dialogs.messages, (QStringList{said, said}));
  EXPECT_TRUE(dialogs.errors.isEmpty());
  // Neither save created the folder.
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(FramePageTest, CancelledBuildsChangeNothing) {
  ListDrawnFrames(4);
  // A finished build whose animation must survive the cancelled builds that follow.
  Control<QPushButton>(form, "rebuildButton")->click();
  TGIFImage* before = form.Animation().Animation();
  ASSERT_NE(before, nullptr);
  const std::string target = dir.path().toStdString() + "/out.gif";
  {
    // Always true, so Cancel is pressed on the first pass after the progress window shows.
    TCancelWhen cancel(vaglo, [] { return true; });
    // Each block ends its canceller before the next begins, so each job is cancelled once.
    Control<QPushButton>(form, "rebuildButton")->click();
  }
  {
    TCancelWhen cancel(vaglo, [] { return true; });
    dialogs.answers = {QString::fromStdString(target)};
    Control<QPushButton>(form, "saveGifButton")->click();
  }
  // The rebuild and the save say different things when cancelled, in this order.
  EXPECT_EQ(dialogs.messages, (QStringList{"The build was cancelled: the animation was not changed.",
                                           "The build was cancelled: nothing was saved."}));
  EXPECT_TRUE(dialogs.errors.isEmpty());
  // The same pointer: the cancelled rebuild did not replace the animation.
  EXPECT_EQ(form.Animation().Animation(), before);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(HiddenFiles(dir.path().toStdString()), 0);
  EXPECT_FALSE(vaglo.MessageForm->isVisible());
  // The progress window is hidden and no job is still running.
  EXPECT_FALSE(form.Progress().Running());
}

// The animated preview plays while the window lives and its painter ends when
// the window closes. Also run under ThreadSanitizer.
TEST_F(FramePageTest, AnimatedPreviewPlaysAndStopsWhenTheWindowCloses) {
  ListDrawnFrames(4);
  Control<TSpinEdit>(form, "latencyEdit")->SetValue(25);  // 2 hundredths a frame
  // The build gives four frames that play at the short delay set above.
  Control<QPushButton>(form, "rebuildButton")->click();
  TGIFImage* animation = form.Animation().Animation();
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->Frames->ItemCount(), 4);
  QTRY_VERIFY_WITH_TIMEOUT(form.Animation().FramesPainted() >= 8, 5000);  // looped at least once
  // The preview takes the 160x120 size of the drawn frames.
  EXPECT_EQ(Control<TPictureBox>(form, "preview")->size(), QSize(160, 120));

  dialogs.choices = {1};  // Discard the unsaved animation
  form.close();
  // Closing the window dropped the animation from the preview.
  EXPECT_EQ(form.Animation().Animation(), nullptr);
  const int painted = form.Animation().FramesPainted();
  // A 100 ms wait with no new frames painted shows that the painter has stopped.
  QTest::qWait(100);
  EXPECT_EQ(form.Animation().FramesPainted(), painted);
}

}  // namespace
