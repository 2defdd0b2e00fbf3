// The preview as a user meets it: fitted or at a scale that scrolls, playing on
// while frames are picked, and the GIF's size shown before the build (an
// estimate) and after it (the real one).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "app/animation_view.h"
#include "app/app_start.h"
#include "app/form1.h"
#include "app/media_widgets.h"
#include "app/spin_edit.h"
#include "tests/app/controls.h"
#include "tests/app/frame_page_fixture.h"
#include "tests/app/fake_graph.h"
#include "tests/app/scripted_dialogs.h"
#include "tests/app/workflow_support.h"

namespace {

// The size a label states ("about 12.3 KB"), in the label's unit.
double StatedSize(const QLabel& label) {
  const QRegularExpressionMatch number = QRegularExpression("([0-9.]+) (bytes|KB|MB)").match(label.text());
  if (!number.hasMatch()) return -1;
  const double scale = number.captured(2) == "MB" ? 1e6 : number.captured(2) == "KB" ? 1e3 : 1;
  return number.captured(1).toDouble() * scale;
}

class PreviewTest : public FramePageTest {
 protected:
  void SetUp() override {
    FramePageTest::SetUp();
    ListDrawnFrames(10);  // 160 x 120 frames
    ShowFramePage();
  }
};

TEST_F(PreviewTest, AScaleShowsThePictureAtThatSizeAndTheBoxScrolls) {
  auto* box = Control<QScrollArea>(form, "previewBox");
  auto* zoom = Control<QComboBox>(form, "previewZoomBox");
  auto* picture = Control<TPictureBox>(form, "preview");
  Control<QListWidget>(form, "frameList")->item(0)->setSelected(true);  // shows the frame
  const struct {
    const char* scale;
    QSize shown;
    bool scrolls;
  } cases[] = {{"200 %", {320, 240}, true}, {"400 %", {640, 480}, true}, {"50 %", {80, 60}, false},
               {"100 %", {160, 120}, false}, {"Fit", {160, 120}, false}};
  for (const auto& c : cases) {
    zoom->setCurrentText(c.scale);
    QApplication::processEvents();
    EXPECT_EQ(picture->size(), c.shown) << c.scale;
    EXPECT_EQ(box->verticalScrollBar()->maximum() > 0, c.scrolls) << c.scale;
  }
}

// Ctrl with the wheel over the preview steps through the scales, as picture
// viewers zoom; the scale box follows. "Fit" takes its place by the size it
// shows (160 x 120 frames fill this box at about 170 % when enlarged).
TEST_F(PreviewTest, CtrlAndTheWheelZoomThePreviewAndTheScaleBoxFollows) {
  auto* zoom = Control<QComboBox>(form, "previewZoomBox");
  auto* picture = Control<TPictureBox>(form, "preview");
  Control<QListWidget>(form, "frameList")->item(0)->setSelected(true);  // shows the frame
  // Sent to the box's viewport: a wheel event the window system gives the
  // picture passes up to it, one sent by a program does not.
  QWidget* viewport = Control<QScrollArea>(form, "previewBox")->viewport();
  auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
    QApplication::processEvents();
  };
  const struct {
    bool enlarge;
    int delta;  // 120 a notch
    Qt::KeyboardModifiers modifiers;
    const char* scale;
  } steps[] = {
      {false, 120, Qt::ControlModifier, "200 %"},  // fit shows 100 %: the next larger is 200 %
      {false, 240, Qt::ControlModifier, "400 %"},  // the largest stays
      {false, -120, Qt::ControlModifier, "200 %"},
      {false, -120, Qt::NoModifier, "200 %"},  // without Ctrl the wheel scrolls
      {false, -120, Qt::ControlModifier, "100 %"},
      {false, -60, Qt::ControlModifier, "100 %"},  // half a notch (a touchpad) waits for the rest
      {false, -60, Qt::ControlModifier, "50 %"},
      {false, -120, Qt::ControlModifier, "50 %"},  // the smallest stays
      {true, 120, Qt::ControlModifier, "100 %"},
      {true, 120, Qt::ControlModifier, "Fit"},
      {true, 120, Qt::ControlModifier, "200 %"},
      {true, -120, Qt::ControlModifier, "Fit"},
  };
  for (const auto& s : steps) {
    Control<QCheckBox>(form, "enlargeCheck")->setChecked(s.enlarge);
    wheel(s.delta, s.modifiers);
    EXPECT_EQ(zoom->currentText(), s.scale) << s.delta << (s.enlarge ? " enlarged" : "");
  }
  EXPECT_GT(picture->width(), 160);  // fitted, between 100 % and 200 %
  EXPECT_LT(picture->width(), 320);
}

TEST_F(PreviewTest, TheAnimationPlaysOnWhileFramesArePicked) {
  Control<QPushButton>(form, "rebuildButton")->click();
  ASSERT_NE(form.Animation().Animation(), nullptr);
  auto* list = Control<QListWidget>(form, "frameList");
  list->item(3)->setSelected(true);
  list->item(5)->setSelected(true);
  EXPECT_NE(form.Animation().Animation(), nullptr);
  const int painted = form.Animation().FramesPainted();
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.Animation().FramesPainted() > painted; }, 5000));
}

// The estimate samples a few frames of the ten; the drawn frames change alike
// from one to the next, so it comes close to the size built.
TEST_F(PreviewTest, TheExpectedSizeIsShownBeforeTheBuildAndTheRealOneAfter) {
  auto* size = Control<QLabel>(form, "gifSizeLabel");
  Control<TSpinEdit>(form, "zoomEdit")->SetValue(150);
  ASSERT_TRUE(QTest::qWaitFor([&] { return size->text().startsWith("Expected GIF size: about"); }, 10000));
  const double expected = StatedSize(*size);
  Control<QPushButton>(form, "rebuildButton")->click();
  ASSERT_TRUE(size->text().startsWith("GIF size: ")) << size->text().toStdString();
  const double built = StatedSize(*size);
  ASSERT_GT(built, 0);
  EXPECT_NEAR(expected / built, 1.0, 0.15) << expected << " " << built;
  // An edit makes the built size stale.
  Control<TSpinEdit>(form, "zoomEdit")->SetValue(100);
  EXPECT_FALSE(size->text().startsWith("GIF size: "));
}

}  // namespace
