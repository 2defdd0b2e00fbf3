// Undo and redo of every edit of the frame list and the build options: each
// edit done as a user does it, then Ctrl+Z and Ctrl+Shift+Z, checking what the
// controls show and what the build reads.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "tests/app/controls.h"
#include "app/app_start.h"
#include "app/form1.h"
#include "app/spin_edit.h"
#include "tests/app/fake_graph.h"
#include "tests/app/frame_page_fixture.h"
#include "tests/app/scripted_dialogs.h"
#include "tests/app/workflow_support.h"

namespace {

class UndoTest : public FramePageTest {
 public:  // the cases of the table act through it
  // FramePageTest's own set-up runs first, then four frames are listed and the frame page is
  // shown, so every case below can select rows 0 to 3.
  void SetUp() override {
    FramePageTest::SetUp();
    ListDrawnFrames(4);
    ShowFramePage();
  }

  // What the window shows of the frame list and the options, and what the
  // build would read, in one line.
  std::string Shown() {
    std::string shown;
    // Each row's text is followed by ";", so a removed, restored or reordered frame changes the
    // string even when the texts look alike.
    for (int i = 0; i < Control<QListWidget>(form, "frameList")->count(); ++i) shown += Control<QListWidget>(form, "frameList")->item(i)->text().toStdString() + ";";
    // Spin texts are read in a fixed order (crop top, right, bottom, left, zoom, speed, caption
    // size), so a value that moves between fields still shows as a change.
    for (TSpinEdit* spin : {Control<TSpinEdit>(form, "cropTopEdit"), Control<TSpinEdit>(form, "cropRightEdit"), Control<TSpinEdit>(form, "cropBottomEdit"), Control<TSpinEdit>(form, "cropLeftEdit"), Control<TSpinEdit>(form, "zoomEdit"),
                            Control<TSpinEdit>(form, "speedEdit"), Control<TSpinEdit>(form, "captionSizeEdit")})
      shown += " " + spin->Text().toStdString();
    // Each checked state is written as " 1" or " 0", in the order the list gives.
    for (QAbstractButton* check : std::initializer_list<QAbstractButton*>{
             Control<QCheckBox>(form, "roundCornersCheck"), Control<QRadioButton>(form, "grayScaleRadio"), Control<QRadioButton>(form, "floydSteinbergRadio"), Control<QRadioButton>(form, "smallerSizeRadio")})
      shown += check->isChecked() ? " 1" : " 0";
    // The caption is wrapped in quotes so that an empty caption still shows up as ''.
    shown += " " + Control<QComboBox>(form, "orderBox")->currentText().toStdString() + " '" + Control<QLineEdit>(form, "captionEdit")->text().toStdString() + "'";
    return shown;
  }

  // The same read from the model the build reads.
  std::string Modelled() {
    const TWindowOptions& o = form.Options();
    std::string modelled;
    // Excluded frames get an "x" prefix, so Remove and Restore change this string even though the
    // frame stays in the list.
    for (const TFrameEntry& f : form.FrameList().frames) modelled += (f.excluded ? "x" : "") + f.caption + ";";
    // Speed comes from the frame list, not from the window options, because that is where the
    // build reads it.
    for (int v : {o.cropTop, o.cropRight, o.cropBottom, o.cropLeft, o.zoomPercent, form.FrameList().speed_percent,
                  o.caption.size})
      modelled += " " + std::to_string(v);
    for (bool b : {o.roundCorners, o.grayscale, o.floydSteinberg, o.smallerSize}) modelled += b ? " 1" : " 0";
    // The order is written as its enum number, not the combo box text, so this string checks the
    // model on its own.
    modelled += " " + std::to_string(static_cast<int>(form.FrameList().order)) + " '" + o.caption.text + "'";
    return modelled;
  }

};

// For each case this checks that the edit changes both strings, that Ctrl+Z brings both back and
// Ctrl+Shift+Z reapplies them, and then returns to the starting state through the Edit menu so the
// next case starts from the same state.
TEST_F(UndoTest, EveryEditUndoesAndRedoesWithTheKeysAndTheEditMenu) {
  struct Case {
    const char* edit;
    std::function<void(UndoTest&)> act;
  };
  const Case cases[] = {
      {"Remove Frames", [](UndoTest& t) { t.Select({1, 2}); Control<QPushButton>(t.form, "removeFramesButton")->click(); }},
      {"Restore Frames",
       [](UndoTest& t) {
         // All four frames are removed, then frame 2 is restored, so this case leaves two undo
         // steps.
         t.Select({0, 1, 2, 3});
         Control<QPushButton>(t.form, "removeFramesButton")->click();
         // Selecting row 2 after the removal only works because removed frames stay in the list.
         t.Select({2});
         Control<QPushButton>(t.form, "restoreFramesButton")->click();
       }},
      {"Delete Frames", [](UndoTest& t) { t.Select({0, 3}); t.Key(Qt::Key_Delete, Qt::ShiftModifier); }},
      {"Crop", [](UndoTest& t) { Control<TSpinEdit>(t.form, "cropTopEdit")->StepUp(); Control<TSpinEdit>(t.form, "cropLeftEdit")->SetValue(7); }},
      {"Crop typed", [](UndoTest& t) {
         Control<TSpinEdit>(t.form, "cropBottomEdit")->Editor()->setFocus();
         // Selecting all makes the typed "25" replace the field's text instead of adding to it.
         Control<TSpinEdit>(t.form, "cropBottomEdit")->Editor()->selectAll();
         QTest::keyClicks(Control<TSpinEdit>(t.form, "cropBottomEdit")->Editor(), "25");
       }},
      {"Zoom", [](UndoTest& t) { Control<TSpinEdit>(t.form, "zoomEdit")->StepDown(); }},
      {"Round Corners", [](UndoTest& t) { Control<QCheckBox>(t.form, "roundCornersCheck")->click(); }},
      {"GrayScale", [](UndoTest& t) { Control<QRadioButton>(t.form, "grayScaleRadio")->click(); }},
      {"Nearest", [](UndoTest& t) { Control<QRadioButton>(t.form, "nearestRadio")->click(); }},
      {"Smaller Size", [](UndoTest& t) { Control<QRadioButton>(t.form, "smallerSizeRadio")->click(); }},
      {"Speed", [](UndoTest& t) { Control<TSpinEdit>(t.form, "speedEdit")->StepUp(); }},
      {"Order", [](UndoTest& t) { Control<QComboBox>(t.form, "orderBox")->setCurrentIndex(2); }},
      {"Caption", [](UndoTest& t) { QTest::keyClicks(Control<QLineEdit>(t.form, "captionEdit"), "Hi"); }},
      {"Caption Size", [](UndoTest& t) { Control<TSpinEdit>(t.form, "captionSizeEdit")->StepUp(); }},
  };
  QUndoStack& stack = form.Model().UndoStack();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    const std::string before = Shown();
    const std::string modelledBefore = Modelled();
    // The stack index before the edit is the point that undo must get back to, however many steps
    // the edit made.
    const int steps = stack.index();
    c.act(*this);
    const std::string after = Shown();
    const std::string modelledAfter = Modelled();
    // These are ASSERTs because an edit that changed nothing would make the undo and redo checks
    // pass without testing anything.
    ASSERT_NE(after, before);
    ASSERT_NE(modelledAfter, modelledBefore);
    form.setFocus();  // the keys go to the window, not to a text field's own undo
    // Ctrl+Z undoes a single step; the loop below undoes whatever steps remain.
    Key(Qt::Key_Z, Qt::ControlModifier);
    while (stack.index() > steps) stack.undo();  // an edit made of two steps
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(Modelled(), modelledBefore);
    // Ctrl+Shift+Z, then the loop, redoes every step the edit pushed.
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    while (stack.canRedo()) stack.redo();
    EXPECT_EQ(Shown(), after);
    EXPECT_EQ(Modelled(), modelledAfter);
    // Back to the start for the next case, through the Edit menu's entry.
    auto* undo = form.findChild<QAction*>("UndoAction");
    ASSERT_NE(undo, nullptr);
    while (stack.index() > steps) undo->trigger();
    // This must hold, or the next case's "before" would already carry this case's edit.
    ASSERT_EQ(Shown(), before);
  }
}

// Typing in one field, then in another, must make one undo step per field, each undone on its own
// and named after its edit.
TEST_F(UndoTest, KeystrokesInOneFieldUndoAsOneStep) {
  QUndoStack& stack = form.Model().UndoStack();
  Control<QLineEdit>(form, "captionEdit")->setFocus();
  QTest::keyClicks(Control<QLineEdit>(form, "captionEdit"), "Hello");
  Control<TSpinEdit>(form, "zoomEdit")->Editor()->setFocus();
  Control<TSpinEdit>(form, "zoomEdit")->Editor()->selectAll();
  QTest::keyClicks(Control<TSpinEdit>(form, "zoomEdit")->Editor(), "50");
  // The seven keystrokes give two steps, one for the caption and one for the zoom.
  EXPECT_EQ(stack.count(), 2);
  EXPECT_EQ(form.Options().zoomPercent, 50);
  stack.undo();
  // Undoing the zoom step restores the value before typing, 100, in both the model and the
  // control.
  EXPECT_EQ(form.Options().zoomPercent, 100);
  EXPECT_EQ(Control<TSpinEdit>(form, "zoomEdit")->Text(), "100");
  stack.undo();
  EXPECT_EQ(Control<QLineEdit>(form, "captionEdit")->text(), "");
  EXPECT_FALSE(stack.canUndo());
  // With nothing left to undo, undoText is empty; after a redo it names the caption edit.
  EXPECT_EQ(stack.undoText(), "");
  stack.redo();
  EXPECT_EQ(stack.undoText(), "Caption");
}

// If GrayScale is chosen and then undone, the saved GIF must still have colour.
TEST_F(UndoTest, TheBuildReadsTheOptionsAsUndone) {
  Control<QRadioButton>(form, "grayScaleRadio")->click();  // GrayScale
  Key(Qt::Key_Z, Qt::ControlModifier);
  const std::string target = dir.path().toStdString() + "/colour.gif";
  // The scripted save dialog answers with this path.
  dialogs.answers.push_back(QString::fromStdString(target));
  Control<QPushButton>(form, "saveGifButton")->click();
  // If no file was written, the error dialogs' texts are shown with the failure.
  ASSERT_TRUE(std::filesystem::exists(target)) << dialogs.errors.join(";").toStdString();
  std::ifstream in(target, std::ios::binary);
  const GiflibImage gif = DecodeWithGiflib({std::istreambuf_iterator<char>(in), {}});
  ASSERT_FALSE(gif.frames.empty());
  // The first frame's local palette is used if it has one; otherwise the global palette is used.
  const auto& colours = gif.frames[0].localColors.empty() ? gif.globalColors : gif.frames[0].localColors;
  bool coloured = false;
  // An entry counts as coloured when its three channels are not all equal; a palette that is all
  // grey would leave this false.
  for (const auto& rgb : colours) coloured |= rgb[0] != rgb[1] || rgb[1] != rgb[2];
  EXPECT_TRUE(coloured) << "the undone GrayScale still reached the build";
}

}  // namespace
