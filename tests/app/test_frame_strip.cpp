// The frame strip through the real window: each edit done as a user does it
// (a drop on the strip, a key, an entry of the Frames menu with its number
// answered), what the list becomes, that every thumbnail moves with its frame,
// and that one Ctrl+Z takes the edit back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <functional>

#include "app/app_start.h"
#include "app/form1.h"
#include "app/frame_strip.h"
#include "app/spin_edit.h"
#include "tests/app/controls.h"
#include "tests/app/frame_page_fixture.h"
#include "tests/app/fake_graph.h"
#include "tests/app/scripted_dialogs.h"
#include "tests/app/workflow_support.h"

namespace {

// Frames a..h showing pictures 1 1 2 3 3 4 4 4: runs of identical frames.
constexpr int kPictures[] = {1, 1, 2, 3, 3, 4, 4, 4};

QColor ThumbnailColour(char caption) { return QColor::fromHsv((caption - 'a') * 40, 200, 200); }

class FrameStripTest : public FramePageTest {
 public:  // the cases of the table act through it
  void SetUp() override {
    FramePageTest::SetUp();
    Control<TSpinEdit>(form, "latencyEdit")->SetValue(100);
    TBitmap picture;
    for (int i = 0; i < 8; ++i) {
      DrawFrame(kPictures[i], picture);
      WriteFrameFile(picture, form.Frames().FrameFile(i + 1));
      TFrameEntry entry;
      entry.file_name = form.Frames().FrameFile(i + 1);
      entry.caption = std::string(1, static_cast<char>('a' + i));
      QPixmap thumbnail(80, 60);
      thumbnail.fill(ThumbnailColour(entry.caption[0]));
      form.AppendFrame(entry, thumbnail);
    }
    form.SetReferenceFrame(picture);
    ShowFramePage();
  }

  TFrameStrip& Strip() { return *Control<TFrameStrip>(form, "frameList"); }

  void Select(std::initializer_list<int> rows) { Strip().SelectRows(rows); }

  void Trigger(const char* action) { Control<QAction>(form, action)->trigger(); }

  // Drags the selected frames onto the right half of the thumbnail at `row`.
  void DropAfter(int row) {
    Strip().scrollToItem(Strip().item(row));
    const QRect target = Strip().visualItemRect(Strip().item(row));
    const QPoint at(target.right() - 4, target.center().y());
    QMimeData data;
    data.setData("application/x-qabstractitemmodeldatalist", {});
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Strip().viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Strip().viewport(), &drop);
    EXPECT_NE(drop.dropAction(), Qt::MoveAction);  // the view must not remove the dragged items itself
  }

  // "caption@delay" for each frame as the model holds it; the strip's text
  // and thumbnail of each frame are checked to belong to it on the way.
  std::string Frames() {
    std::string frames;
    const TAnimationEdits& state = form.Model().State();
    EXPECT_EQ(Strip().count(), static_cast<int>(state.list.frames.size()));
    for (int i = 0; i < Strip().count() && i < static_cast<int>(state.list.frames.size()); ++i) {
      const TFrameEntry& frame = state.list.frames[i];
      const int shown = frame.delay_ms > 0 ? frame.delay_ms : 100;
      EXPECT_EQ(Strip().item(i)->text(), QString::fromStdString(frame.caption) + QString("\n#%1 · %2 ms").arg(i + 1).arg(shown));
      if (!frame.excluded) {
        EXPECT_EQ(Strip().item(i)->icon().pixmap(80, 60).toImage().pixel(0, 0), ThumbnailColour(frame.caption[0]).rgb())
            << frame.caption;
      }
      frames += (i ? " " : "") + frame.caption + "@" + std::to_string(frame.delay_ms);
    }
    return frames;
  }
};

TEST_F(FrameStripTest, EachEditChangesTheListAsShownAndUndoesInOneStep) {
  struct Case {
    const char* edit;
    std::function<void(FrameStripTest&)> act;
    const char* after;
  };
  const Case cases[] = {
      {"drag a and b after e", [](FrameStripTest& t) { t.Select({0, 1}); t.DropAfter(4); },
       "c@0 d@0 e@0 a@0 b@0 f@0 g@0 h@0"},
      {"drag h to before b", [](FrameStripTest& t) { t.Select({7}); t.DropAfter(0); },
       "a@0 h@0 b@0 c@0 d@0 e@0 f@0 g@0"},
      {"duplicate c and e with Ctrl+D",
       [](FrameStripTest& t) {
         t.Select({2, 4});
         QTest::keyClick(&t.form, Qt::Key_D, Qt::ControlModifier);
       },
       "a@0 b@0 c@0 c@0 d@0 e@0 e@0 f@0 g@0 h@0"},
      {"set the delay of b and d",
       [](FrameStripTest& t) {
         t.Select({1, 3});
         t.dialogs.numbers = {250};
         t.Trigger("SetDelayAction");
       },
       "a@0 b@250 c@0 d@250 e@0 f@0 g@0 h@0"},
      // The kept frame shows for the time of the copies after it.
      {"remove identical frames", [](FrameStripTest& t) { t.Trigger("RemoveIdenticalAction"); },
       "a@200 c@100 d@200 f@300"},
      {"trim still frames", [](FrameStripTest& t) { t.Trigger("TrimStillAction"); }, "b@0 c@0 d@0 e@0 f@0"},
      {"keep every 3rd frame",
       [](FrameStripTest& t) {
         t.dialogs.numbers = {3};
         t.Trigger("KeepEveryNthAction");
       },
       "a@0 d@0 g@0"},
  };
  QUndoStack& stack = form.Model().UndoStack();
  const std::string start = Frames();
  ASSERT_EQ(start, "a@0 b@0 c@0 d@0 e@0 f@0 g@0 h@0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    c.act(*this);
    EXPECT_EQ(Frames(), c.after);
    ASSERT_EQ(stack.count(), 1);
    QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Frames(), start);
    stack.redo();
    EXPECT_EQ(Frames(), c.after);
    stack.undo();
    stack.clear();
  }
}

TEST_F(FrameStripTest, MovedFramesStaySelectedAndACancelledQuestionChangesNothing) {
  Select({1, 2});
  DropAfter(5);
  EXPECT_EQ(Strip().SelectedRows(), (std::vector<int>{4, 5}));
  EXPECT_EQ(form.FrameList().frames[4].caption, "b");
  const std::string moved = Frames();
  // Without an answer (the dialog cancelled) neither edit happens.
  Trigger("SetDelayAction");
  Trigger("KeepEveryNthAction");
  EXPECT_EQ(Frames(), moved);
  EXPECT_EQ(form.Model().UndoStack().count(), 1);
  // The same edits are in the strip's button menu and in Edit.
  auto* button = Control<QToolButton>(form, "frameEditsButton");
  EXPECT_TRUE(button->isEnabled());
  EXPECT_TRUE(button->menu()->actions().contains(Control<QAction>(form, "TrimStillAction")));
}

}  // namespace
