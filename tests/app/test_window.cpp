// The main window at start, its spin edits, the progress protocol and the
// clean-up of the frame folder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "tests/app/controls.h"
#include "app/app_start.h"
#include "app/form1.h"
#include "app/message_form.h"
#include "app/progress.h"
#include "app/spin_edit.h"
#include "tests/app/fake_graph.h"
#include "tests/app/scripted_dialogs.h"

namespace {

// dialogs is declared before vaglo, so it is built before the window and destroyed after it. The
// window is built on a fake graph.
class WindowTest : public ::testing::Test {
 protected:
  TScriptedDialogs dialogs;
  TVaglo vaglo{std::make_unique<TFakeGraph>()};
  TForm1& form = *vaglo.Form1;

  // Looks up a child widget by its object name. Returns null when no widget of that type and name
  // exists.
  template <class W>
  W* Find(const char* name) {
    return form.findChild<W*>(name);
  }
};

TEST_F(WindowTest, StartsOnThePlayerPageWithStepTwoTabsHidden) {
  // "[*]" is Qt's placeholder for the window-modified mark; the version macro is joined on as a
  // literal.
  EXPECT_EQ(form.windowTitle(), "[*]Vaglo " VAGLO_TEST_VERSION);
  EXPECT_EQ(QApplication::applicationName(), "Vaglo");
  EXPECT_EQ(form.size(), form.DesignSize());
  EXPECT_EQ(Control<QTabWidget>(form, "pages")->size(), TForm1::PagesDesignSize());
  QTabWidget* pages = Control<QTabWidget>(form, "pages");
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_EQ(pages->widget(0), Control<QWidget>(form, "playerPage"));
  EXPECT_EQ(pages->tabText(0), "Step1: Movie Player");
  EXPECT_EQ(pages->tabText(1), "Step2: Convert Animation GIF");
  EXPECT_EQ(pages->tabText(2), "Step2: Capture JPEG");
  // Both Step2 pages start hidden; only the player page and the fourth tab are visible.
  EXPECT_TRUE(pages->isTabVisible(0));
  EXPECT_FALSE(pages->isTabVisible(1));
  EXPECT_FALSE(pages->isTabVisible(2));
  EXPECT_TRUE(pages->isTabVisible(3));
  EXPECT_FALSE(vaglo.MessageForm->isVisible());
  EXPECT_EQ(vaglo.MessageForm->windowTitle(), "Working");
  // The progress bar runs from 0 to 100, so ProgressStep values are percentages.
  EXPECT_EQ(vaglo.MessageForm->progressBar->maximum(), 100);
}

TEST_F(WindowTest, ControlsCarryTheirNamesCaptionsAndStates) {
  struct Case {
    const char* name;
    const char* caption;
    bool enabled;
  };
  // Only Open Video starts enabled; every other button waits for a video.
  const Case buttons[] = {
      {"openButton", "Open Video", true},          {"convertButton", "Convert to GIF", false},
      {"captureJpegButton", "Capture to JPEG", false},    {"back100msButton", "<< 0.1s", false},
      {"back5sButton", "<< 5s", false},       {"forward5sButton", "5s >>", false},
      {"forward100msButton", "0.1s >>", false},     {"setStartButton", "|<-- Set Start", false},
      {"setEndButton", "Set End -->|", false}, {"removeFramesButton", "Remove Frame", false},
      {"restoreFramesButton", "Restore Frame", false},   {"rebuildButton", "Rebuild", false},
      {"saveGifButton", "Save to GIF", false},        {"gifBackButton", "Go Step1", false},
      {"saveJpegButton", "Save to", false},            {"jpegBackButton", "Go Step1", false},
  };
  for (const Case& c : buttons) {
    auto* button = Find<QPushButton>(c.name);
    ASSERT_NE(button, nullptr) << c.name;
    EXPECT_EQ(button->text(), c.caption) << c.name;
    EXPECT_EQ(button->isEnabled(), c.enabled) << c.name;
  }
  EXPECT_EQ(Find<QPushButton>("openButton")->geometry(), QRect(328, 10, 137, 55));
  EXPECT_EQ(Find<QWidget>("videoWindow")->geometry(), QRect(16, 16, 273, 201));
  EXPECT_EQ(Find<QWidget>("trackBar")->geometry(), QRect(24, 272, 249, 33));
  EXPECT_EQ(Find<QLineEdit>("fileNameEdit")->text(), "Open file");
  EXPECT_TRUE(Find<QLineEdit>("fileNameEdit")->isReadOnly());
  EXPECT_EQ(Find<QPlainTextEdit>("infoText")->toPlainText(), "Video Information");
  EXPECT_EQ(Find<QLabel>("positionLabel")->text(), "Waiting ...");
  EXPECT_EQ(Find<QLabel>("rangeLabel")->text(), "0 <--> 0");
  EXPECT_EQ(Find<QLabel>("cropBottomLabel")->text(), "Bottom");
  EXPECT_EQ(Find<QGroupBox>("infoGroup")->title(), "Movie Information");
  // isVisibleTo is checked against the form, because the form itself is never shown in this test.
  for (const char* hidden : {"startArrow", "endArrow", "startPicture", "endPicture", "stillThumbnail1", "stillThumbnail5", "referencePicture"})
    EXPECT_FALSE(Find<QWidget>(hidden)->isVisibleTo(&form)) << hidden;
  EXPECT_EQ(Find<QToolButton>("playButton")->toolTip(), "Play (Space)");
  EXPECT_FALSE(Find<QToolButton>("pauseButton")->icon().isNull());

  auto* volume = Find<QSlider>("volumeSlider");
  // The volume slider runs from -10000 to 0 and starts at 0, its loudest end.
  EXPECT_EQ(volume->minimum(), -10000);
  EXPECT_EQ(volume->maximum(), 0);
  EXPECT_EQ(volume->value(), 0);
  EXPECT_TRUE(Find<QRadioButton>("colours256Radio")->isChecked());
  EXPECT_FALSE(Find<QRadioButton>("grayScaleRadio")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("floydSteinbergRadio")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("bestQualityRadio")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("roundCornersCheck")->isChecked());

  // Radio buttons form one group per box.
  Find<QRadioButton>("smallerSizeRadio")->click();
  EXPECT_FALSE(Find<QRadioButton>("bestQualityRadio")->isChecked());
  // colours256Radio is in a different box, so clicking smallerSizeRadio leaves it checked.
  EXPECT_TRUE(Find<QRadioButton>("colours256Radio")->isChecked());
}

// Checks each spin edit's range, step and default, and that empty or non-numeric text reads as the
// minimum.
TEST_F(WindowTest, SpinEditsHaveTheirDefaultsRangesAndMinimumWhenEmpty) {
  struct Case {
    const char* name;
    int min, max, increment, value;
  };
  const Case spins[] = {
      {"latencyEdit", 25, 5000, 25, 250}, {"cropTopEdit", 0, 999, 10, 0},    {"cropRightEdit", 0, 999, 10, 0},
      {"cropBottomEdit", 0, 999, 10, 0},       {"cropLeftEdit", 0, 999, 10, 0},   {"zoomEdit", 5, 500, 10, 100},
  };
  for (const Case& c : spins) {
    auto* spin = Find<TSpinEdit>(c.name);
    ASSERT_NE(spin, nullptr) << c.name;
    EXPECT_EQ(spin->MinValue(), c.min) << c.name;
    EXPECT_EQ(spin->MaxValue(), c.max) << c.name;
    EXPECT_EQ(spin->Increment(), c.increment) << c.name;
    EXPECT_EQ(spin->Value(), c.value) << c.name;
    EXPECT_EQ(spin->Text(), QString::number(c.value)) << c.name;
    spin->SetText("");
    // Empty text is read as the minimum, for example 25 for latencyEdit.
    EXPECT_EQ(spin->Value(), c.min) << c.name;
    spin->SetText("12abc");
    // Trailing letters make the whole text count as non-numeric, so "12abc" also reads as the
    // minimum, not 12.
    EXPECT_EQ(spin->Value(), c.min) << c.name;
  }
}

TEST(SpinEdit, ArrowsStepWithinTheRange) {
  TSpinEdit spin;
  spin.SetRange(25, 5000);
  spin.SetIncrement(25);
  spin.SetValue(4990);
  // Stepping 4990 up by 25 would give 5015; it is held at the maximum of 5000.
  spin.StepUp();
  EXPECT_EQ(spin.Value(), 5000);
  spin.SetValue(40);
  // Stepping 40 down by 25 gives 15, which is raised to the minimum of 25.
  spin.StepDown();
  EXPECT_EQ(spin.Value(), 25);
  spin.SetText("oops");
  spin.StepUp();
  // "oops" reads as the minimum, 25, so one step up gives 50.
  EXPECT_EQ(spin.Value(), 50);
}

// While the field has focus, typed text is taken as it is, even out of range; only when focus
// leaves is it clamped and rewritten.
TEST(SpinEdit, TypedTextCountsAsTypedUntilTheFocusLeaves) {
  QWidget window;
  auto* spin = new TSpinEdit(&window);
  auto* other = new QLineEdit(&window);
  spin->SetRange(0, 999);
  spin->SetText("");
  window.show();
  QSignalSpy changes(spin, &TSpinEdit::Change);
  spin->setFocus();
  // The window is made active so that the focus changes below take effect.
  QApplication::setActiveWindow(&window);
  QTest::keyClicks(spin->Editor(), "1500");
  // The four keystrokes of "1500" each emit a Change, and 1500 stays over the maximum until focus
  // leaves.
  EXPECT_EQ(changes.count(), 4);  // one change per keystroke
  EXPECT_EQ(spin->Value(), 1500);
  other->setFocus();
  // Events are processed so the focus-out is handled before the text is checked.
  QApplication::processEvents();
  EXPECT_EQ(spin->Text(), "999");
  EXPECT_EQ(spin->Value(), 999);

  spin->setFocus();
  spin->SetText(" -7 ");
  // Spaces around the number are accepted, and -7 stays below the range while focus is held.
  EXPECT_EQ(spin->Value(), -7);
  other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(spin->Text(), "0");
}

// Latency values of zero or less, empty or non-numeric text all read as 25, so the frame count is
// never a division by zero.
TEST_F(WindowTest, TypedLatencyOfZeroOrLessNeverDivides) {
  for (const char* typed : {"0", "-250", "", "x"}) {
    Control<TSpinEdit>(form, "latencyEdit")->SetText(typed);  // rebuilds the range text
    EXPECT_EQ(form.Latency(), 25) << typed;
  }
  form.startpos = 1000;
  form.endpos = 3500;
  Control<TSpinEdit>(form, "latencyEdit")->SetText("100");
  // The range 1000 to 3500 ms lasts 2.5 s; at 100 ms per frame that is 2500 / 100 = 25 frames.
  EXPECT_EQ(Control<QLabel>(form, "rangeLabel")->text(), "0:00:01.0 <-->0:00:03.5\n[25Frames,0:00:02.5]");
  Control<TSpinEdit>(form, "latencyEdit")->SetText("0");
  // A typed 0 reads as 25, so 2500 / 25 = 100 frames.
  EXPECT_EQ(Control<QLabel>(form, "rangeLabel")->text(), "0:00:01.0 <-->0:00:03.5\n[100Frames,0:00:02.5]");
}

TEST_F(WindowTest, WhileProgressShowsTheWindowRefusesInput) {
  form.show();
  QSignalSpy clicks(Control<QPushButton>(form, "openButton"), &QPushButton::clicked);
  // While progress runs, the progress window is shown and the main window ignores clicks.
  form.Progress().ProgressStart();
  EXPECT_TRUE(vaglo.MessageForm->isVisible());
  EXPECT_EQ(vaglo.MessageForm->progressBar->value(), 0);
  QTest::mouseClick(Control<QPushButton>(form, "openButton"), Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 0);
  EXPECT_FALSE(form.close());  // closing would delete the running operation's frames
  EXPECT_TRUE(form.isVisible());
  form.Progress().ProgressStep(40);
  EXPECT_EQ(vaglo.MessageForm->progressBar->value(), 40);
  EXPECT_FALSE(vaglo.MessageForm->close());  // the user cannot close the progress window

  // Ending progress hides the progress window and lets clicks reach the main window again.
  form.Progress().ProgressEnd();
  EXPECT_FALSE(vaglo.MessageForm->isVisible());
  QTest::mouseClick(Control<QPushButton>(form, "openButton"), Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);
}

TEST_F(WindowTest, CancelOnTheProgressWindowReachesTheRunningOperation) {
  form.show();
  QPushButton* cancel = vaglo.MessageForm->cancelButton;
  EXPECT_EQ(cancel->text(), "Cancel");
  // Cancel only has an effect while an operation runs.
  form.Progress().Cancel();  // nothing runs: nothing to cancel
  EXPECT_FALSE(form.Progress().CancelRequested());

  form.Progress().ProgressStart();
  EXPECT_TRUE(cancel->isVisible());
  QTest::mouseClick(cancel, Qt::LeftButton);  // the main window's input lock lets it through
  EXPECT_TRUE(form.Progress().CancelRequested());
  // Once a cancel is requested, the button is disabled, so it can only be pressed once per
  // operation.
  EXPECT_FALSE(cancel->isEnabled());
  form.Progress().ProgressEnd();
  EXPECT_FALSE(form.Progress().CancelRequested());  // the next operation starts afresh
  form.Progress().ProgressStart();
  EXPECT_TRUE(cancel->isEnabled());
  EXPECT_FALSE(form.Progress().CancelRequested());
  form.Progress().ProgressEnd();
}

TEST_F(WindowTest, AnErrorInAHandlerShowsTheErrorBoxAndTheProgramGoesOn) {
  form.show();
  // The handler throws after starting progress; RunHandler must report the error and still end
  // that progress.
  RunHandler(&form, [this] {
    form.Progress().ProgressStart();
    throw std::runtime_error("frame file cannot be written");
  });
  EXPECT_EQ(dialogs.errors, QStringList{"frame file cannot be written"});
  // The failed operation's progress window is gone and the window takes input again.
  EXPECT_FALSE(vaglo.MessageForm->isVisible());
  EXPECT_FALSE(form.Progress().Running());
  QSignalSpy clicks(Control<QPushButton>(form, "openButton"), &QPushButton::clicked);
  QTest::mouseClick(Control<QPushButton>(form, "openButton"), Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);
}

TEST_F(WindowTest, FormCloseWithoutAFrameFolderReportsNothing) {
  QTemporaryDir dir;
  // The folder does not exist, so closing must neither report anything nor create it.
  form.frameFolder = dir.path().toStdString() + "/missing/";
  form.show();
  EXPECT_TRUE(form.close());
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_TRUE(dialogs.errors.isEmpty());
  EXPECT_FALSE(std::filesystem::exists(form.frameFolder));
}

TEST_F(WindowTest, FormCloseEmptiesTheFrameFolder) {
  QTemporaryDir dir;
  form.frameFolder = dir.path().toStdString() + "/";
  // One frame file is placed in the folder before closing.
  std::ofstream(form.frameFolder + "3.jpg") << "x";
  form.show();
  EXPECT_TRUE(form.close());
  EXPECT_FALSE(std::filesystem::exists(form.frameFolder + "3.jpg"));
  // Closing deletes the folder's files but keeps the folder itself.
  EXPECT_TRUE(std::filesystem::is_directory(form.frameFolder));
}

}  // namespace
