// Drawing the crop on the preview with the mouse: a new rectangle, a handle,
// a move and a kept ratio each set the four crop numbers in one undoable
// step, and numbers typed move the rectangle drawn.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include "app/animation_view.h"
#include "app/app_start.h"
#include "app/crop_geometry.h"
#include "app/crop_overlay.h"
#include "app/form1.h"
#include "app/spin_edit.h"
#include "tests/app/controls.h"
#include "tests/app/frame_page_fixture.h"
#include "tests/app/fake_graph.h"
#include "tests/app/scripted_dialogs.h"
#include "tests/app/workflow_support.h"

namespace {

class CropDrawingTest : public FramePageTest {
 protected:
  void SetUp() override {
    FramePageTest::SetUp();
    ListDrawnFrames(3);  // 160 x 120 frames, shown at their own size
    ShowFramePage();
  }

  TCropOverlay& Overlay() { return *Control<TCropOverlay>(form, "cropOverlay"); }

  void Drag(QPoint from, QPoint to) {
    QTest::mousePress(&Overlay(), Qt::LeftButton, {}, from);
    QTest::mouseMove(&Overlay(), (from + to) / 2);
    QTest::mouseMove(&Overlay(), to);
    QTest::mouseRelease(&Overlay(), Qt::LeftButton, {}, to);
  }

  // left top right bottom, as the crop fields show them and the build reads them.
  std::string Crop() {
    const TWindowOptions& o = form.Options();
    std::string shown;
    for (const char* edit : {"cropLeftEdit", "cropTopEdit", "cropRightEdit", "cropBottomEdit"})
      shown += Control<TSpinEdit>(form, edit)->Text().toStdString() + " ";
    EXPECT_EQ(shown, std::to_string(o.cropLeft) + " " + std::to_string(o.cropTop) + " " +
                         std::to_string(o.cropRight) + " " + std::to_string(o.cropBottom) + " ");
    return shown;
  }
};

TEST_F(CropDrawingTest, DrawingSetsTheCropNumbersAndTypedNumbersMoveTheRectangle) {
  // Nothing cropped yet: a drag anywhere on the frame draws the first rectangle.
  Control<QToolButton>(form, "cropDrawButton")->click();
  Drag({20, 30}, {100, 90});
  EXPECT_EQ(Crop(), "20 30 60 30 ");
  QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Crop(), "0 0 0 0 ");
  Control<QToolButton>(form, "cropDrawButton")->click();

  Control<TSpinEdit>(form, "cropLeftEdit")->SetValue(40);
  EXPECT_EQ(form.Animation().PictureSize(), QSize(120, 120));
  Control<QToolButton>(form, "cropDrawButton")->click();
  ASSERT_TRUE(Overlay().isVisible());
  EXPECT_EQ(form.Animation().PictureSize(), QSize(160, 120));  // the whole frame while drawing
  ASSERT_EQ(Overlay().size(), QSize(160, 120));
  EXPECT_EQ(Overlay().Crop(), QRect(40, 0, 120, 120));

  QUndoStack& stack = form.Model().UndoStack();
  const int steps = stack.count();
  Drag({10, 20}, {110, 80});  // outside the crop: a new rectangle
  EXPECT_EQ(Crop(), "10 20 50 40 ");
  EXPECT_EQ(stack.count(), steps + 1);
  Drag({110, 80}, {130, 100});  // the bottom right handle
  EXPECT_EQ(Crop(), "10 20 30 20 ");
  Drag({50, 50}, {60, 55});  // inside: a move
  EXPECT_EQ(Crop(), "20 25 20 15 ");
  Drag({70, 60}, {200, 60});  // a move stops at the frame's edge
  EXPECT_EQ(Crop(), "40 25 0 15 ");

  // 120 x 80 kept at 3:2 while its right edge is dragged in by 30.
  Control<QCheckBox>(form, "cropRatioCheck")->click();
  Drag({160, 60}, {130, 60});
  EXPECT_EQ(Crop(), "40 35 30 25 ");

  // Typed numbers move the rectangle; undo puts the drawn crop back.
  Control<TSpinEdit>(form, "cropTopEdit")->SetValue(0);
  EXPECT_EQ(Overlay().Crop().top(), 0);
  QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Overlay().Crop(), QRect(40, 35, 90, 60));

  // A click without a drag changes nothing.
  const int before = stack.count();
  QTest::mouseClick(&Overlay(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(stack.count(), before);
  Control<QToolButton>(form, "cropDrawButton")->click();
  EXPECT_FALSE(Overlay().isVisible());
  EXPECT_EQ(form.Animation().PictureSize(), QSize(90, 60));
}

TEST(CropGeometry, DragsStayInsideTheFrameAndKeepTheRatioAsked) {
  const QSize frame(100, 50);
  const struct {
    const char* drag;
    QRect start;
    TCropGrip grip;
    QPoint from, to;
    double aspect;
    QRect after;
  } cases[] = {
      {"new, up and left", {}, TCropGrip::New, {50, 40}, {10, 10}, 0, {10, 10, 40, 30}},
      {"new, past the frame", {}, TCropGrip::New, {50, 40}, {150, 90}, 0, {50, 40, 50, 10}},
      {"new at 2:1", {}, TCropGrip::New, {0, 0}, {40, 10}, 2.0, {0, 0, 40, 20}},
      {"new at 2:1 cut by the frame", {}, TCropGrip::New, {0, 0}, {100, 100}, 2.0, {0, 0, 100, 50}},
      {"corner through the other side", {10, 10, 20, 20}, TCropGrip::BottomRight, {30, 30}, {5, 5}, 0, {5, 5, 5, 5}},
      {"left edge past the right", {10, 10, 20, 20}, TCropGrip::Left, {10, 20}, {90, 20}, 0, {29, 10, 1, 20}},
      {"top edge at 1:1", {10, 10, 20, 20}, TCropGrip::Top, {20, 10}, {20, 0}, 1.0, {5, 0, 30, 30}},
      {"move past the corner", {10, 10, 20, 20}, TCropGrip::Move, {15, 15}, {-50, -50}, 0, {0, 0, 20, 20}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DragCrop(c.start, c.grip, c.from, c.to, frame, c.aspect), c.after) << c.drag;
  EXPECT_EQ(GripAt({10, 10, 20, 20}, {10, 10}, 2, frame), TCropGrip::TopLeft);
  EXPECT_EQ(GripAt({10, 10, 20, 20}, {30, 20}, 2, frame), TCropGrip::Right);
  EXPECT_EQ(GripAt({10, 10, 20, 20}, {20, 20}, 2, frame), TCropGrip::Move);
  EXPECT_EQ(GripAt({10, 10, 20, 20}, {50, 20}, 2, frame), TCropGrip::New);
  // Nothing cropped yet: a press inside the frame draws a new rectangle.
  EXPECT_EQ(GripAt(QRect(QPoint(0, 0), frame), {50, 40}, 2, frame), TCropGrip::New);
  EXPECT_EQ(GripAt(QRect(QPoint(0, 0), frame), {0, 0}, 2, frame), TCropGrip::TopLeft);
}

}  // namespace
