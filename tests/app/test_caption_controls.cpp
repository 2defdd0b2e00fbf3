// The caption's font, outline and frames and the transparent corners, set
// through their controls below the preview: each one a step of the model that
// Ctrl+Z takes back, and the saved GIF made with them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/app_start.h"
#include "app/form1.h"
#include "app/spin_edit.h"
#include "tests/app/controls.h"
#include "tests/app/frame_page_fixture.h"
#include "tests/app/fake_graph.h"
#include "tests/app/scripted_dialogs.h"
#include "tests/app/workflow_support.h"

namespace {

// Every case starts with three drawn frames listed and the animation page shown, without opening a
// video.
class CaptionControlsTest : public FramePageTest {
 public:  // the cases of the table act through it
  void SetUp() override {
    FramePageTest::SetUp();
    ListDrawnFrames(3);
    ShowFramePage();
  }
};

TEST_F(CaptionControlsTest, EachControlSetsItsOptionAndUndoesInOneStep) {
  // One row per control: act changes the control through the window, and set tells whether the
  // option it drives now holds.
  struct Case {
    const char* control;
    std::function<void(CaptionControlsTest&)> act;
    std::function<bool(const TWindowOptions&)> set;
  };
  const Case cases[] = {
      {"font", [](CaptionControlsTest& t) { Control<QFontComboBox>(t.form, "captionFontBox")->setCurrentFont(QFont("DejaVu Serif")); },
       [](const TWindowOptions& o) { return o.caption.family == "DejaVu Serif"; }},
      {"outline width", [](CaptionControlsTest& t) { Control<QComboBox>(t.form, "captionOutlineBox")->setCurrentIndex(4); },
       [](const TWindowOptions& o) { return o.caption.outline == 3; }},
      {"no outline", [](CaptionControlsTest& t) { Control<QComboBox>(t.form, "captionOutlineBox")->setCurrentIndex(1); },
       [](const TWindowOptions& o) { return o.caption.outline == 0; }},
      {"outline colour",
       [](CaptionControlsTest& t) {
         // Queued for the colour dialog that the click opens; ChooseColour pops it.
         t.dialogs.colours = {QColor(0x12, 0x34, 0x56)};
         Control<QToolButton>(t.form, "captionOutlineColourButton")->click();
       },
       [](const TWindowOptions& o) { return o.caption.outline_colour == 0x123456u; }},
      {"first frame", [](CaptionControlsTest& t) { Control<TSpinEdit>(t.form, "captionFirstEdit")->SetValue(2); },
       [](const TWindowOptions& o) { return o.caption.first_frame == 2; }},
      {"last frame", [](CaptionControlsTest& t) { Control<TSpinEdit>(t.form, "captionLastEdit")->SetValue(3); },
       [](const TWindowOptions& o) { return o.caption.last_frame == 3; }},
      {"transparent corners",
       [](CaptionControlsTest& t) {
         Control<QCheckBox>(t.form, "roundCornersCheck")->click();
         // The transparent choice opens only after the corners are rounded. Clearing drops the
         // rounding step, so the count below sees only one step.
         t.form.Model().UndoStack().clear();
         Control<QCheckBox>(t.form, "transparentCornersCheck")->click();
       },
       [](const TWindowOptions& o) { return o.transparentCorners; }},
  };
  QUndoStack& stack = form.Model().UndoStack();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    // The option starts unset, so the check after acting proves that the control changed it.
    EXPECT_FALSE(c.set(form.Options()));
    c.act(*this);
    EXPECT_TRUE(c.set(form.Options()));
    // A control that pushed two steps would fail here, since one Ctrl+Z would then leave the
    // option set.
    ASSERT_EQ(stack.count(), 1);
    // Undo goes through the window's key, not through the stack directly.
    QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(c.set(form.Options()));
    // Cleared before the reset so the undone step is gone, and cleared after it so the reset step
    // does not count in the next case.
    stack.clear();
    form.Model().Edit("reset", [](TAnimationEdits& s) { s.options = TWindowOptions{}; });
    stack.clear();
  }
  // The corners' own choice is open only with rounded corners.
  EXPECT_FALSE(Control<QCheckBox>(form, "transparentCornersCheck")->isEnabled());
}

TEST_F(CaptionControlsTest, TheSavedGifHasTransparentCornersWhenChosen) {
  Control<QCheckBox>(form, "roundCornersCheck")->click();
  ASSERT_TRUE(Control<QCheckBox>(form, "transparentCornersCheck")->isEnabled());
  Control<QCheckBox>(form, "transparentCornersCheck")->click();
  const std::string path = dir.path().toStdString() + "/corners.gif";
  // The save dialog's answer. Next pops it, so the click writes the file there.
  dialogs.answers = {QString::fromStdString(path)};
  Control<QPushButton>(form, "saveGifButton")->click();
  // Any error shown during the save is printed with the failure.
  ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("\n").toStdString();
  std::ifstream in(path, std::ios::binary);
  const GiflibImage gif = DecodeWithGiflib({std::istreambuf_iterator<char>(in), {}});
  ASSERT_FALSE(gif.frames.empty());
  const GiflibFrame& first = gif.frames[0];
  // The first frame must name a transparent colour index and sit at the origin, so pixels[0] is
  // the picture's top left.
  ASSERT_GE(first.transparent, 0);
  ASSERT_EQ(first.left, 0);
  ASSERT_EQ(first.top, 0);
  EXPECT_EQ(first.pixels[0], first.transparent);                      // the top left corner
  // Row height/2, column width/2: for a 160 x 120 frame that is index 60*160+80 = 9680, which must
  // hold a visible colour.
  EXPECT_NE(first.pixels[size_t(first.height / 2) * first.width + first.width / 2], first.transparent);  // the middle
}

}  // namespace
