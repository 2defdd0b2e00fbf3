// The start of the window's tests: the real window, offscreen, on a stand-in
// media graph, with its frame folder in a temporary folder and scripted
// dialogs, shown and active.
#pragma once

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <initializer_list>
#include <memory>

#include "app/app_start.h"
#include "app/form1.h"
#include "tests/app/controls.h"
#include "tests/app/fake_graph.h"
#include "tests/app/scripted_dialogs.h"
#include "tests/app/workflow_support.h"

// `Graph` plays the videos: TFakeGraph moves where it is told, a picture
// graph also gives pictures to capture.
template <class Graph>
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    form.frameFolder = dir.path().toStdString() + "/";
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }

 public:  // the cases of the tables act through them
  // The animation page, as after a capture.
  void ShowFramePage() {
    Control<QTabWidget>(form, "pages")->setTabVisible(1, true);
    Control<QTabWidget>(form, "pages")->setCurrentWidget(Control<QWidget>(form, "animationPage"));
  }
  // Lists `count` drawn frames as a capture would, without a video.
  void ListDrawnFrames(int count) { ::ListDrawnFrames(form, count); }
  // Selects exactly these rows of the frame list.
  void Select(std::initializer_list<int> rows) {
    auto* list = Control<QListWidget>(form, "frameList");
    list->clearSelection();
    for (int row : rows) list->item(row)->setSelected(true);
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(&form, key, modifiers); }

  Graph* graph = new Graph;  // owned by the window
  QTemporaryDir dir;
  TScriptedDialogs dialogs;
  TVaglo vaglo{std::unique_ptr<Graph>(graph)};
  TForm1& form = *vaglo.Form1;
};

using FramePageTest = WindowTest<TFakeGraph>;
