// The main window at start, its spin edits, the progress protocol and the
// clean-up of the frame folder.
#include <gtest/gtest.h>

#include <QCheckBox>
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

#include "app/app_start.h"
#include "app/form1.h"
#include "app/message_form.h"
#include "app/progress.h"
#include "app/spin_edit.h"
#include "tests/app/fake_graph.h"
#include "tests/app/scripted_dialogs.h"

namespace {

class WindowTest : public ::testing::Test {
 protected:
  TScriptedDialogs dialogs;
  TVaglo vaglo{std::make_unique<TFakeGraph>()};
  TForm1& form = *vaglo.Form1;

  template <class W>
  W* Find(const char* name) {
    return form.findChild<W*>(name);
  }
};

TEST_F(WindowTest, StartsOnThePlayerPageWithStepTwoTabsHidden) {
  EXPECT_EQ(form.windowTitle(), "Vaglo - MPEG/ASF/AVI/WMV  - 3.1");
  EXPECT_EQ(QApplication::applicationName(), "Vaglo");
  EXPECT_EQ(form.size(), QSize(693, 571));
  QTabWidget* pages = form.PageControl1;
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_EQ(pages->widget(0), form.suiTabSheet2);
  EXPECT_EQ(pages->tabText(0), "Step1: Movie Player");
  EXPECT_EQ(pages->tabText(1), "Step2: Convert Animation GIF");
  EXPECT_EQ(pages->tabText(2), "Step2: Capture JPEG");
  EXPECT_TRUE(pages->isTabVisible(0));
  EXPECT_FALSE(pages->isTabVisible(1));
  EXPECT_FALSE(pages->isTabVisible(2));
  EXPECT_TRUE(pages->isTabVisible(3));
  EXPECT_FALSE(vaglo.MessageForm->isVisible());
  EXPECT_EQ(vaglo.MessageForm->windowTitle(), "Working");
  EXPECT_EQ(vaglo.MessageForm->ProgressBar->maximum(), 100);
}

TEST_F(WindowTest, ControlsCarryTheirNamesCaptionsAndStates) {
  struct Case {
    const char* name;
    const char* caption;
    bool enabled;
  };
  const Case buttons[] = {
      {"Button1", "Open Video", true},          {"Button6", "Convert to GIF", false},
      {"Button3", "Capture to JPEG", false},    {"videoposition1", "<< 0.1s", false},
      {"videoposition2", "<< 5s", false},       {"videoposition3", "5s >>", false},
      {"videoposition4", "0.1s >>", false},     {"setstartposition", "|<-- Set Start", false},
      {"setendposition", "Set End -->|", false}, {"Button10", "Remove Frame", false},
      {"suiButton2", "Restore Frame", false},   {"Button9", "Rebuild", false},
      {"Button7", "Save to GIF", false},        {"suiButton3", "Go Step1", false},
      {"Button4", "Save to", false},            {"suiButton4", "Go Step1", false},
  };
  for (const Case& c : buttons) {
    auto* button = Find<QPushButton>(c.name);
    ASSERT_NE(button, nullptr) << c.name;
    EXPECT_EQ(button->text(), c.caption) << c.name;
    EXPECT_EQ(button->isEnabled(), c.enabled) << c.name;
  }
  EXPECT_EQ(Find<QPushButton>("Button1")->geometry(), QRect(328, 10, 137, 55));
  EXPECT_EQ(Find<QWidget>("VideoWindow1")->geometry(), QRect(16, 16, 273, 201));
  EXPECT_EQ(Find<QWidget>("DSTrackBar1")->geometry(), QRect(24, 272, 249, 33));
  EXPECT_EQ(Find<QLineEdit>("Edit1")->text(), "Open file");
  EXPECT_TRUE(Find<QLineEdit>("Edit1")->isReadOnly());
  EXPECT_EQ(Find<QPlainTextEdit>("videoinfomemo")->toPlainText(), "Video Information");
  EXPECT_EQ(Find<QLabel>("Label1")->text(), "Waiting ...");
  EXPECT_EQ(Find<QLabel>("setstartend")->text(), "0 <--> 0");
  EXPECT_EQ(Find<QLabel>("Label12")->text(), "Bottom");
  for (const char* hidden : {"astart", "aend", "astartpic", "aendpic", "captureimage1", "captureimage5", "Image3"})
    EXPECT_FALSE(Find<QWidget>(hidden)->isVisibleTo(&form)) << hidden;
  EXPECT_EQ(Find<QToolButton>("SpeedButton1")->toolTip(), "Play (Space)");
  EXPECT_FALSE(Find<QToolButton>("SpeedButton2")->icon().isNull());

  auto* volume = Find<QSlider>("SoundLevel");
  EXPECT_EQ(volume->minimum(), -10000);
  EXPECT_EQ(volume->maximum(), 0);
  EXPECT_EQ(volume->value(), 0);
  EXPECT_TRUE(Find<QRadioButton>("suiRadioButton2")->isChecked());
  EXPECT_FALSE(Find<QRadioButton>("suiRadioButton5")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("suiRadioButton3")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("suiRadioButton8")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("grect")->isChecked());

  // Radio buttons form one group per box.
  Find<QRadioButton>("suiRadioButton7")->click();
  EXPECT_FALSE(Find<QRadioButton>("suiRadioButton8")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("suiRadioButton2")->isChecked());
}

TEST_F(WindowTest, SpinEditsHaveTheirDefaultsRangesAndMinimumWhenEmpty) {
  struct Case {
    const char* name;
    int min, max, increment, value;
  };
  const Case spins[] = {
      {"suiSpinEdit2", 25, 5000, 25, 250}, {"CorpTop", 0, 999, 10, 0},    {"CorpRight", 0, 999, 10, 0},
      {"CorpButtom", 0, 999, 10, 0},       {"Corpleft", 0, 999, 10, 0},   {"suiSpinEdit4", 5, 500, 10, 100},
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
    EXPECT_EQ(spin->Value(), c.min) << c.name;
    spin->SetText("12abc");
    EXPECT_EQ(spin->Value(), c.min) << c.name;
  }
}

TEST(SpinEdit, ArrowsStepWithinTheRange) {
  TSpinEdit spin;
  spin.SetRange(25, 5000);
  spin.SetIncrement(25);
  spin.SetValue(4990);
  spin.StepUp();
  EXPECT_EQ(spin.Value(), 5000);
  spin.SetValue(40);
  spin.StepDown();
  EXPECT_EQ(spin.Value(), 25);
  spin.SetText("oops");
  spin.StepUp();
  EXPECT_EQ(spin.Value(), 50);
}

TEST(SpinEdit, TypedTextCountsAsTypedUntilTheFocusLeaves) {
  QWidget window;
  auto* spin = new TSpinEdit(&window);
  auto* other = new QLineEdit(&window);
  spin->SetRange(0, 999);
  spin->SetText("");
  window.show();
  QSignalSpy changes(spin, &TSpinEdit::Change);
  spin->setFocus();
  QApplication::setActiveWindow(&window);
  QTest::keyClicks(spin->Editor(), "1500");
  EXPECT_EQ(changes.count(), 4);  // one change per keystroke
  EXPECT_EQ(spin->Value(), 1500);
  other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(spin->Text(), "999");
  EXPECT_EQ(spin->Value(), 999);

  spin->setFocus();
  spin->SetText(" -7 ");
  EXPECT_EQ(spin->Value(), -7);
  other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(spin->Text(), "0");
}

TEST_F(WindowTest, TypedLatencyOfZeroOrLessNeverDivides) {
  for (const char* typed : {"0", "-250", "", "x"}) {
    form.suiSpinEdit2->SetText(typed);  // rebuilds the range text
    EXPECT_EQ(form.Latency(), 25) << typed;
  }
  form.startpos = 1000;
  form.endpos = 3500;
  form.suiSpinEdit2->SetText("100");
  EXPECT_EQ(form.setstartend->text(), "0:00:01.0 <-->0:00:03.5\n[25Frames,0:00:02.5]");
  form.suiSpinEdit2->SetText("0");
  EXPECT_EQ(form.setstartend->text(), "0:00:01.0 <-->0:00:03.5\n[100Frames,0:00:02.5]");
}

TEST_F(WindowTest, WhileProgressShowsTheWindowRefusesInput) {
  form.show();
  QSignalSpy clicks(form.Button1, &QPushButton::clicked);
  form.Progress().ProgressStart();
  EXPECT_TRUE(vaglo.MessageForm->isVisible());
  EXPECT_EQ(vaglo.MessageForm->ProgressBar->value(), 0);
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 0);
  EXPECT_FALSE(form.close());  // closing would delete the running operation's frames
  EXPECT_TRUE(form.isVisible());
  form.Progress().ProgressStep(40);
  EXPECT_EQ(vaglo.MessageForm->ProgressBar->value(), 40);
  EXPECT_FALSE(vaglo.MessageForm->close());  // the user cannot close the progress window

  form.Progress().ProgressEnd();
  EXPECT_FALSE(vaglo.MessageForm->isVisible());
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);
}

TEST_F(WindowTest, CancelOnTheProgressWindowReachesTheRunningOperation) {
  form.show();
  QPushButton* cancel = vaglo.MessageForm->CancelButton;
  EXPECT_EQ(cancel->text(), "Cancel");
  form.Progress().Cancel();  // nothing runs: nothing to cancel
  EXPECT_FALSE(form.Progress().CancelRequested());

  form.Progress().ProgressStart();
  EXPECT_TRUE(cancel->isVisible());
  QTest::mouseClick(cancel, Qt::LeftButton);  // the main window's input lock lets it through
  EXPECT_TRUE(form.Progress().CancelRequested());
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
  RunHandler(&form, [this] {
    form.Progress().ProgressStart();
    throw std::runtime_error("frame file cannot be written");
  });
  EXPECT_EQ(dialogs.errors, QStringList{"frame file cannot be written"});
  // The failed operation's progress window is gone and the window takes input again.
  EXPECT_FALSE(vaglo.MessageForm->isVisible());
  EXPECT_FALSE(form.Progress().Running());
  QSignalSpy clicks(form.Button1, &QPushButton::clicked);
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);
}

TEST_F(WindowTest, FormCloseWithoutAFrameFolderReportsNothing) {
  QTemporaryDir dir;
  form.FrameFolder = dir.path().toStdString() + "/missing/";
  form.show();
  EXPECT_TRUE(form.close());
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_TRUE(dialogs.errors.isEmpty());
  EXPECT_FALSE(std::filesystem::exists(form.FrameFolder));
}

TEST_F(WindowTest, FormCloseEmptiesTheFrameFolder) {
  QTemporaryDir dir;
  form.FrameFolder = dir.path().toStdString() + "/";
  std::ofstream(form.FrameFolder + "3.jpg") << "x";
  form.show();
  EXPECT_TRUE(form.close());
  EXPECT_FALSE(std::filesystem::exists(form.FrameFolder + "3.jpg"));
  EXPECT_TRUE(std::filesystem::is_directory(form.FrameFolder));
}

}  // namespace
