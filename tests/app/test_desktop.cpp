// What makes the window a desktop program: keys, dropping a video, the recent
// videos, resizing, the preview fitting its box, the look following the
// palette, and the feedback after saves, choices and exclusions.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QSlider>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "tests/app/controls.h"
#include "app/animation_view.h"
#include "app/build_budget.h"
#include "app/app_start.h"
#include "app/form1.h"
#include "app/media_widgets.h"
#include "app/message_form.h"
#include "app/progress.h"
#include "app/save_status.h"
#include "app/settings.h"
#include "app/spin_edit.h"
#include "app/style.h"
#include "capture/frame_files.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_sub_image.h"
#include "platform/bitmap.h"
#include "tests/app/fake_graph.h"
#include "tests/app/frame_page_fixture.h"
#include "tests/app/scripted_dialogs.h"
#include "tests/app/workflow_support.h"

namespace {

constexpr int64_t kMs = 10000;  // 100-ns units in a millisecond

// Fixture over FramePageTest, whose form, fake graph, scripted dialogs and Key helper every test
// here drives; it adds a video opened the way a user opens one and a frame list already on screen.
class DesktopTest : public FramePageTest {
 protected:
  // Opens a video through Ctrl+O; the fake graph plays anything.
  void OpenVideo(const QString& path = "/videos/clip.mpg") {
    // Set before Ctrl+O, so the open sees a clip 60 seconds long.
    graph->durationMs = 60000;
    // Queued before the key because the file question is asked while Key runs; the scripted dialog
    // hands this path back as the user's choice.
    dialogs.answers.push_back(path);
    Key(Qt::Key_O, Qt::ControlModifier);
    // 10000 ms × kMs = 100,000,000 units, i.e. 10 s into the clip, which leaves room for a 5 s
    // step back.
    graph->position = 10000 * kMs;
  }

  // `count` drawn frames listed as a capture would, with the frame page shown.
  void ListDrawnFrames(int count) {
    // Calls the base version explicitly because this one hides it, then shows the frame page so
    // keys and buttons act on visible frames.
    FramePageTest::ListDrawnFrames(count);
    ShowFramePage();
  }
};

TEST_F(DesktopTest, PlayerKeysWorkLikeTheirButtonsOnThePlayerPage) {
  OpenVideo();
  ASSERT_EQ(Control<QLineEdit>(form, "fileNameEdit")->text(), "/videos/clip.mpg");
  // Asserted rather than expected: the Space checks below assume playback is running.
  ASSERT_EQ(graph->state, "running");
  Key(Qt::Key_Space);
  EXPECT_EQ(graph->state, "paused");
  Key(Qt::Key_Space);
  EXPECT_EQ(graph->state, "running");

  // One arrow key, its modifiers and the signed move it should cause, in milliseconds.
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int64_t moveMs;
  };
  const Case steps[] = {
      {Qt::Key_Left, Qt::NoModifier, -100},
      {Qt::Key_Right, Qt::NoModifier, 100},
      {Qt::Key_Left, Qt::ShiftModifier, -5000},
      {Qt::Key_Right, Qt::ShiftModifier, 5000},
  };
  for (const Case& c : steps) {
    // Reset before every step so each move is measured from 10 s; Shift+Left expects (10000 −
    // 5000) × kMs = 50,000,000 units.
    graph->position = 10000 * kMs;
    Key(c.key, c.modifiers);
    EXPECT_EQ(graph->position, (10000 + c.moveMs) * kMs) << c.key << " " << c.modifiers;
    // Every step also pauses playback, whatever state it found.
    EXPECT_EQ(graph->state, "paused");
  }

  graph->position = 2000 * kMs;
  Key(Qt::Key_I);
  graph->position = 4500 * kMs;
  Key(Qt::Key_O);
  EXPECT_EQ(form.startpos, 2000);
  EXPECT_EQ(form.endpos, 4500);

  // On the frame page the arrows and letters belong to its controls.
  Control<QTabWidget>(form, "pages")->setTabVisible(1, true);
  // The tab is made visible first because the frame page is reached here without frames.
  Control<QTabWidget>(form, "pages")->setCurrentWidget(Control<QWidget>(form, "animationPage"));
  graph->position = 10000 * kMs;
  for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_I, Qt::Key_Space}) Key(key);
  // An unchanged position and start mark show none of these keys reached the player, although the
  // position is now 10 s.
  EXPECT_EQ(graph->position, 10000 * kMs);
  EXPECT_EQ(form.startpos, 2000);
  EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(DesktopTest, EscCancelsTheRunningOperationFromEitherWindow) {
  // With no operation started, Esc must not leave a cancel request behind for the next one.
  Key(Qt::Key_Escape);  // nothing runs: nothing to cancel
  EXPECT_FALSE(form.Progress().CancelRequested());
  // The same Esc must reach the progress from the main window, the focused frame list and the
  // message window.
  for (QWidget* target : std::initializer_list<QWidget*>{&form, Control<QListWidget>(form, "frameList"), vaglo.MessageForm}) {
    // Started afresh each round because the previous round ended it.
    form.Progress().ProgressStart();
    ASSERT_FALSE(form.Progress().CancelRequested());
    QTest::keyClick(target, Qt::Key_Escape);
    EXPECT_TRUE(form.Progress().CancelRequested()) << target->objectName().toStdString();
    // Esc only requests the cancel; the message box stays until ProgressEnd.
    EXPECT_TRUE(vaglo.MessageForm->isVisible());  // the box goes when the operation ends
    form.Progress().ProgressEnd();
  }
  EXPECT_TRUE(vaglo.MessageForm->cancelButton->toolTip().contains("(Esc)"));
}

TEST_F(DesktopTest, StepKeysDoNothingBeforeAVideoIsOpened) {
  Key(Qt::Key_Right);
  Key(Qt::Key_Left, Qt::ShiftModifier);
  // No call at all reaches the graph, so no seek happens without a video.
  EXPECT_TRUE(graph->calls.empty());
}

TEST_F(DesktopTest, KeysAreNamedInTooltipsAndOnTheHelpPage) {
  const std::pair<QAbstractButton*, const char*> named[] = {
      {Control<QToolButton>(form, "playButton"), "Play (Space)"},     {Control<QToolButton>(form, "pauseButton"), "Pause (Space)"},
      {Control<QPushButton>(form, "back100msButton"), "(Left)"},         {Control<QPushButton>(form, "back5sButton"), "(Shift+Left)"},
      {Control<QPushButton>(form, "forward5sButton"), "(Shift+Right)"},  {Control<QPushButton>(form, "forward100msButton"), "(Right)"},
      {Control<QPushButton>(form, "setStartButton"), "(I)"},          {Control<QPushButton>(form, "setEndButton"), "(O)"},
      {Control<QPushButton>(form, "openButton"), "(Ctrl+O)"},              {Control<QPushButton>(form, "saveGifButton"), "(Ctrl+S)"},
      {Control<QPushButton>(form, "removeFramesButton"), "(Del)"},
  };
  // Only a fragment of each tooltip is checked, so the wording around the key name may change.
  for (const auto& [button, text] : named) EXPECT_TRUE(button->toolTip().contains(text)) << button->toolTip().toStdString();
  const QString help = Control<QPlainTextEdit>(form, "helpText")->toPlainText();
  // The help text must name each key as the player and frame pages use it.
  for (const char* key : {"Space", "Left / Right", "Shift+Left / Right", "I / O", "Ctrl+O", "Ctrl+S", "Delete", "Esc"})
    EXPECT_TRUE(help.contains(key)) << key;
}

TEST_F(DesktopTest, DeleteLeavesTheSelectedFramesOutAndGreysThem) {
  ListDrawnFrames(3);
  Control<QListWidget>(form, "frameList")->item(1)->setSelected(true);
  Key(Qt::Key_Delete);
  // The first line of the item text carries the caption; section keeps only it, ignoring the lines
  // after the newline.
  EXPECT_EQ(Control<QListWidget>(form, "frameList")->item(1)->text().section('\n', 0, 0), "[X]2 (frame)");
  EXPECT_EQ(Control<QListWidget>(form, "frameList")->item(0)->text().section('\n', 0, 0), "1 (frame)");
  const QPalette& colours = Control<QListWidget>(form, "frameList")->palette();
  // Left-out frames take the palette's disabled text colour, so the grey follows light and dark
  // themes.
  EXPECT_EQ(Control<QListWidget>(form, "frameList")->item(1)->foreground().color(), colours.color(QPalette::Disabled, QPalette::Text));
  EXPECT_EQ(Control<QListWidget>(form, "frameList")->item(0)->foreground().color(), colours.color(QPalette::Text));
  Control<QPushButton>(form, "restoreFramesButton")->click();
  // Restore returns the item to the normal text colour.
  EXPECT_EQ(Control<QListWidget>(form, "frameList")->item(1)->foreground().color(), colours.color(QPalette::Text));
}

TEST_F(DesktopTest, CtrlSBuildsAndSavesAndTheStatusLineNamesTheFile) {
  ListDrawnFrames(3);
  const std::string target = dir.path().toStdString() + "/saved.gif";
  dialogs.answers.push_back(QString::fromStdString(target));
  // Ctrl+S builds the animation and asks for a file name, which the queued answer supplies.
  Key(Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(std::filesystem::exists(target));
  // The status names only the file, not its folder, and its size is taken from the written file
  // through FileSizeText.
  EXPECT_EQ(Control<QLabel>(form, "statusLabel")->text(), "Saved saved.gif (" + FileSizeText(std::filesystem::file_size(target)) + ")");

  // The still page's status line after "Save to".
  TBitmap still;
  DrawFrame(2, still);
  form.SetChosenStill(still);
  // Enabled by hand, since no still was chosen through the still page.
  Control<QPushButton>(form, "saveJpegButton")->setEnabled(true);
  const std::string jpeg = dir.path().toStdString() + "/still.jpg";
  dialogs.answers.push_back(QString::fromStdString(jpeg));
  Control<QPushButton>(form, "saveJpegButton")->click();
  EXPECT_EQ(Control<QLabel>(form, "stillStatusLabel")->text(), "Saved still.jpg (" + FileSizeText(std::filesystem::file_size(jpeg)) + ")");
  EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(DesktopTest, SpeedAndOrderReachTheSavedAnimation) {
  ListDrawnFrames(3);
  Control<TSpinEdit>(form, "latencyEdit")->SetValue(250);
  Control<TSpinEdit>(form, "speedEdit")->SetValue(200);
  // Index 2 of the order box, ping-pong: frames 1 2 3 come back through 2 without repeating 1.
  Control<QComboBox>(form, "orderBox")->setCurrentIndex(2);  // ping-pong
  ASSERT_TRUE(Control<TSpinEdit>(form, "speedEdit")->isEnabled() && Control<QComboBox>(form, "orderBox")->isEnabled());
  const std::string target = dir.path().toStdString() + "/edited.gif";
  dialogs.answers.push_back(QString::fromStdString(target));
  Key(Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(std::filesystem::exists(target));
  TGIFImage saved;
  saved.LoadFromFile(target);
  ASSERT_EQ(saved.Frames->ItemCount(), 4);  // 1 2 3 2
  for (int i = 0; i < saved.Frames->ItemCount(); ++i) {
    const TGIFGraphicControlExtension* control = saved.Frames->Frame(i)->ControlExtension;
    ASSERT_NE(control, nullptr);
    // 250 ms at 200 % speed gives 125 ms; GIF delays count hundredths of a second, and 12 is
    // expected.
    EXPECT_EQ(control->DelayCentiseconds(), 12) << "frame " << i;  // 250 ms at 200 %
  }
}

// Checks the estimate that stops a build when free memory is too small.
TEST(WindowBuildBudget, ThePreviewsFramesMustFitInTheFreeMemory) {
  constexpr uint64_t kMB = 1000 * 1000;
  TFrameList list;
  list.frames.resize(100);
  TFrameOptions options;
  options.reference_width = 1920;
  options.reference_height = 1080;
  // 100 frames of 1080p kept as indices and GIF bytes need more than 300 MB.
  const auto refusal = WindowBuildRefusal(list, options, 300 * kMB);
  ASSERT_TRUE(refusal.has_value());
  // rfind at position 0 only matches at the start, so this checks that the message begins with the
  // phrase.
  EXPECT_EQ(refusal->rfind("The animation would need about ", 0), 0u) << *refusal;
  EXPECT_NE(refusal->find("(100 frames of 1920x1080)"), std::string::npos) << *refusal;
  EXPECT_NE(refusal->find("\"Rebuild\""), std::string::npos) << *refusal;
  // An unknown amount of free memory never refuses.
  EXPECT_FALSE(WindowBuildRefusal(list, options, std::nullopt)) << "free memory unknown: the build goes ahead";
  EXPECT_FALSE(WindowBuildRefusal(list, options, 100000 * kMB));
  // Frames left out are not built, so they cost nothing.
  for (size_t i = 1; i < list.frames.size(); ++i) list.frames[i].excluded = true;
  EXPECT_FALSE(WindowBuildRefusal(list, options, 300 * kMB));
}

TEST(SaveStatus, SizesReadAsPeopleSayThem) {
  EXPECT_EQ(FileSizeText(0), "0 bytes");
  EXPECT_EQ(FileSizeText(1023), "1023 bytes");
  // Units are binary: 1024 bytes is the first size shown as KB.
  EXPECT_EQ(FileSizeText(1024), "1.0 KB");
  // 12 × 1024 + 300 = 12588 bytes, and 12588 / 1024 ≈ 12.29 is shown with one decimal as 12.3.
  EXPECT_EQ(FileSizeText(12 * 1024 + 300), "12.3 KB");
  // 5,345,280 / 1,048,576 ≈ 5.10 MB.
  EXPECT_EQ(FileSizeText(5 * 1024 * 1024 + 1024 * 100), "5.1 MB");
}

TEST_F(DesktopTest, TheChosenStillIsMarked) {
  TBitmap frame;
  for (int k = 0; k < 5; ++k) {
    DrawFrame(k, frame);
    form.StillPicture(k).Assign(&frame);
  }
  // Emitting the signal stands in for a mouse click on the third thumbnail.
  emit Control<TPictureBox>(form, "stillThumbnail3")->Clicked();
  TPictureBox* thumbnails[] = {Control<TPictureBox>(form, "stillThumbnail1"), Control<TPictureBox>(form, "stillThumbnail2"), Control<TPictureBox>(form, "stillThumbnail3"), Control<TPictureBox>(form, "stillThumbnail4"),
                               Control<TPictureBox>(form, "stillThumbnail5")};
  // Only index 2 carries the chosen property; each of the others must be cleared.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(thumbnails[k]->property("chosen").toBool(), k == 2) << k;
  // The chosen thumbnail wears a frame of the highlight colour.
  const QImage chosen = Control<TPictureBox>(form, "stillThumbnail3")->grab().toImage();
  const QImage other = Control<TPictureBox>(form, "stillThumbnail2")->grab().toImage();
  const QColor highlight = Control<TPictureBox>(form, "stillThumbnail3")->palette().color(QPalette::Highlight);
  // The corner pixel lies on the border, so it shows the highlight frame.
  EXPECT_EQ(chosen.pixelColor(0, 0), highlight);
  EXPECT_NE(other.pixelColor(0, 0), highlight);
  // Compared by frame number, so the chosen still is the picture of the third thumbnail.
  EXPECT_EQ(FrameNumberOf(form.ChosenStillFrame()), FrameNumberOf(form.StillPicture(2)));
}

// A drag carrying these URLs, dropped on the window; whether it was taken.
bool Drop(TForm1& form, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Events start out accepted, so ignore() makes isAccepted report only what the form decided.
  enter.ignore();
  QApplication::sendEvent(&form, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  drop.ignore();
  QApplication::sendEvent(&form, &drop);
  return drop.isAccepted();
}

TEST_F(DesktopTest, DroppingAVideoFileOpensItAndListsItAsRecent) {
  const QString video = dir.filePath("dropped.mp4");
  // The content is not a video, but the fake graph plays anything.
  std::ofstream(video.toStdString()) << "not really a video";
  // Refused in turn: a remote URL, a file that does not exist, a folder, and two files at once.
  EXPECT_FALSE(Drop(form, {QUrl("https://example.com/clip.mp4")}));
  EXPECT_FALSE(Drop(form, {QUrl::fromLocalFile(dir.filePath("missing.mp4"))}));
  EXPECT_FALSE(Drop(form, {QUrl::fromLocalFile(dir.path())}));  // a folder
  EXPECT_FALSE(Drop(form, {QUrl::fromLocalFile(video), QUrl::fromLocalFile(video)}));
  // None of the refused drops reached the graph.
  EXPECT_TRUE(graph->calls.empty());

  ASSERT_TRUE(Drop(form, {QUrl::fromLocalFile(video)}));
  EXPECT_EQ(Control<QLineEdit>(form, "fileNameEdit")->text(), video);
  // The third graph call renders the dropped file.
  EXPECT_EQ(graph->calls.at(2), "RenderFile " + video.toStdString());
  EXPECT_EQ(RecentVideos().value(0), video);
  EXPECT_TRUE(Control<QPushButton>(form, "convertButton")->isEnabled());
}

TEST_F(DesktopTest, RecentVideosKeepTheLastEightNewestFirstAndOpenFromTheMenu) {
  // Added oldest first, so the list ends with 9 at the front.
  for (int i = 0; i < 10; ++i) AddRecentVideo(QString("/videos/%1.mpg").arg(i));
  // After this the order is 4, 9, 8 and so on down, with the oldest beyond the limit dropped.
  AddRecentVideo("/videos/4.mpg");  // opened again: moves to the front, listed once
  const QStringList recent = RecentVideos();
  ASSERT_EQ(recent.size(), kRecentVideoCount);
  EXPECT_EQ(recent.first(), "/videos/4.mpg");
  EXPECT_EQ(recent.at(1), "/videos/9.mpg");
  EXPECT_EQ(recent.count("/videos/4.mpg"), 1);

  // The menu is filled when it is about to show, so the signal is emitted by hand.
  emit Control<QMenu>(form, "recentMenu")->aboutToShow();
  const QList<QAction*> actions = Control<QMenu>(form, "recentMenu")->actions();
  ASSERT_EQ(actions.size(), kRecentVideoCount);
  // The second entry is 9; opening it also moves it to the front.
  actions.at(1)->trigger();
  EXPECT_EQ(Control<QLineEdit>(form, "fileNameEdit")->text(), "/videos/9.mpg");
  EXPECT_EQ(RecentVideos().first(), "/videos/9.mpg");
}

// Every control of `controls` lies inside its parent.
void ExpectInside(const std::vector<QWidget*>& controls, QSize size) {
  for (QWidget* control : controls) {
    // Geometry is in the parent's coordinates, so it is compared with the parent's own rect.
    const QRect area = control->parentWidget()->rect();
    EXPECT_TRUE(area.contains(control->geometry())) << control->objectName().toStdString() << " at " << size.width()
                                                    << "x" << size.height();
    // A zero height would also pass the containment check, so it is tested apart.
    EXPECT_GT(control->height(), 0) << control->objectName().toStdString();
  }
}

TEST_F(DesktopTest, TheWindowResizesDownToALaptopScreenAndItsPicturesGrowWithIt) {
  // A 1366 x 768 screen at 125 %: 1093 x 614 points, less a panel and the title bar
  // (150 % is tried in the test of the window's truths).
  const QSize minimum = form.minimumSize();
  // 1366 / 1.25 ≈ 1093 points wide.
  EXPECT_LE(minimum.width(), 1093);
  // 768 / 1.25 ≈ 614 points high, less 40 for a panel and 40 for the title bar.
  EXPECT_LE(minimum.height() + 40 + 40, 614);
  // The window starts at its design size, so the geometries taken below are the design ones.
  EXPECT_EQ(form.size(), form.DesignSize());
  ListDrawnFrames(2);

  const QRect video = Control<TVideoWindow>(form, "videoWindow")->geometry();
  const QRect list = Control<QListWidget>(form, "frameList")->geometry();
  const QRect preview = Control<QScrollArea>(form, "previewBox")->geometry();
  const QRect memo = Control<QGroupBox>(form, "infoGroup")->geometry();
  const QRect save = Control<QPushButton>(form, "saveGifButton")->geometry();
  const std::vector<QWidget*> controls = {
      Control<TVideoWindow>(form, "videoWindow"), Control<TMediaTrackBar>(form, "trackBar"), Control<QSlider>(form, "volumeSlider"),   Control<QLabel>(form, "positionLabel"),     Control<QGroupBox>(form, "infoGroup"), Control<QPlainTextEdit>(form, "infoText"),
      Control<QPushButton>(form, "openButton"),      Control<QToolButton>(form, "recentButton"), Control<QListWidget>(form, "frameList"),   Control<QPushButton>(form, "removeFramesButton"),   Control<QScrollArea>(form, "previewBox"),   Control<QGroupBox>(form, "editsGroup"),
      Control<QGroupBox>(form, "optionsGroup"), Control<QGroupBox>(form, "qualityGroup"), Control<QPushButton>(form, "rebuildButton"),     Control<QPushButton>(form, "gifBackButton"), Control<QScrollArea>(form, "stillBox"),   Control<QPushButton>(form, "saveJpegButton"),
      Control<QPushButton>(form, "jpegBackButton"),   Control<QPlainTextEdit>(form, "helpText")};
  // The list includes sizes below the design, so dx and dy may be negative.
  for (const QSize size : {minimum, QSize(1093, 560), QSize(1366, 768), QSize(1920, 1080)}) {
    form.resize(size);
    // Lets the resize reach the layout code before anything is measured.
    QApplication::processEvents();
    ASSERT_EQ(form.size(), size);
    const int dx = size.width() - form.DesignSize().width();
    const int dy = size.height() - form.DesignSize().height();
    EXPECT_EQ(Control<TVideoWindow>(form, "videoWindow")->size(), video.size() + QSize(dx, dy));
    EXPECT_EQ(Control<QListWidget>(form, "frameList")->height(), list.height() + dy);
    // A third of the width beyond the design goes to the frame list.
    const int extra = std::max(0, dx) / 3;
    EXPECT_EQ(Control<QListWidget>(form, "frameList")->width(), list.width() + extra);
    EXPECT_EQ(Control<QScrollArea>(form, "previewBox")->size(), preview.size() + QSize(dx - extra, dy));
    // The info group moves right by dx and grows by dy.
    EXPECT_EQ(Control<QGroupBox>(form, "infoGroup")->geometry(), memo.translated(dx, 0).adjusted(0, 0, 0, dy));
    // The save button keeps its distance from the bottom-right corner.
    EXPECT_EQ(Control<QPushButton>(form, "saveGifButton")->geometry(), save.translated(dx, dy));
    // Each page is shown in turn so its controls get a layout before they are checked.
    for (int page = 0; page < Control<QTabWidget>(form, "pages")->count(); ++page) {
      Control<QTabWidget>(form, "pages")->setTabVisible(page, true);
      Control<QTabWidget>(form, "pages")->setCurrentIndex(page);
      QApplication::processEvents();
    }
    ExpectInside(controls, size);
  }
}

TEST_F(DesktopTest, ThePreviewShrinksToFitIsCentredAndGrowsOnlyWhenAsked) {
  ListDrawnFrames(2);
  form.resize(form.DesignSize());
  QApplication::processEvents();
  // The viewport's area at design size, in which the preview must fit.
  const QRect box = Control<QScrollArea>(form, "previewBox")->viewport()->rect();
  auto shown = [this] { return Control<TPictureBox>(form, "preview")->geometry(); };

  // At 500 % the picture is 800×600, larger than the box, so it must shrink.
  Control<TSpinEdit>(form, "zoomEdit")->SetText("500");  // 800 x 600, larger than the box
  // The label reports the zoomed size, not the size drawn.
  EXPECT_EQ(Control<QLabel>(form, "previewSizeLabel")->text(), "% (800x600)");
  EXPECT_TRUE(box.contains(shown()));
  // Shrinking until one side touches the box while keeping 4:3, with 0.02 allowed for rounding.
  EXPECT_TRUE(shown().width() == box.width() || shown().height() == box.height());
  EXPECT_NEAR(double(shown().width()) / shown().height(), 800.0 / 600.0, 0.02);
  // Centred within a pixel on each axis.
  EXPECT_LE(std::abs(shown().center().x() - box.center().x()), 1);
  EXPECT_LE(std::abs(shown().center().y() - box.center().y()), 1);

  Control<TSpinEdit>(form, "zoomEdit")->SetText("50");  // 80 x 60: kept at its size, centred
  EXPECT_EQ(shown().size(), QSize(80, 60));
  EXPECT_LE(std::abs(shown().center().x() - box.center().x()), 1);
  // With enlarging allowed, a small picture grows to fill the box on one side.
  Control<QCheckBox>(form, "enlargeCheck")->setChecked(true);
  EXPECT_TRUE(shown().width() == box.width() || shown().height() == box.height());
  // The label still shows the zoom's size, whatever size is drawn.
  EXPECT_EQ(Control<QLabel>(form, "previewSizeLabel")->text(), "% (80x60)");

  // The animation fits the same way, and follows the window's size.
  Control<QCheckBox>(form, "enlargeCheck")->setChecked(false);
  Control<TSpinEdit>(form, "zoomEdit")->SetText("400");
  // The rebuild makes an animation at 400 %, i.e. 640×480.
  Control<QPushButton>(form, "rebuildButton")->click();
  ASSERT_NE(form.Animation().Animation(), nullptr);
  EXPECT_TRUE(Control<QScrollArea>(form, "previewBox")->viewport()->rect().contains(shown()));
  form.resize(1600, 1000);
  QApplication::processEvents();
  // Once the window is larger, the viewport has room for 640×480, so the animation is not scaled.
  EXPECT_EQ(shown().size(), QSize(640, 480));  // room enough: its own size
}

TEST(Style, ColoursComeFromThePaletteLightAndDark) {
  QPalette light;
  light.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
  light.setColor(QPalette::Base, Qt::white);
  light.setColor(QPalette::WindowText, Qt::black);
  // A light palette yields this fixed light page colour.
  EXPECT_EQ(PageColour(light), QColor(0xFB, 0xFB, 0xFB));

  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
  dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
  dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
  dark.setColor(QPalette::Button, QColor(0x40, 0x40, 0x40));
  // A dark palette must give a dark page, with lightness under 80.
  EXPECT_LT(PageColour(dark).lightness(), 80);
  const QString sheet = VagloStyleSheet(dark);
  // None of the light look's page, frame and button colours is left.
  for (const char* light_colour : {"#fbfbfb", "#e9edf2", "#f1f4f7"}) EXPECT_FALSE(sheet.contains(light_colour)) << light_colour;
  EXPECT_TRUE(sheet.contains(PageColour(dark).name()));

  // The program follows a palette change of the desktop.
  TScriptedDialogs dialogs;
  // The app object is created so that its palette handling is active while the palette changes.
  TVaglo vaglo{std::make_unique<TFakeGraph>()};
  const QPalette before = QApplication::palette();
  QApplication::setPalette(dark);
  // Setting a palette rebuilds the stylesheet from the new palette.
  EXPECT_EQ(qApp->styleSheet(), VagloStyleSheet(QApplication::palette()));
  EXPECT_TRUE(qApp->styleSheet().contains(PageColour(QApplication::palette()).name()));
  // The old palette is restored, and the stylesheet follows it back, so later tests see the usual
  // look.
  QApplication::setPalette(before);
  EXPECT_EQ(qApp->styleSheet(), VagloStyleSheet(QApplication::palette()));
}

}  // namespace
