// The start of the editor's tests: the real window, offscreen, with its frame
// folder in a temporary folder, scripted dialogs, and the animation page shown.
#pragma once

#include <gtest/gtest.h>

#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/app_start.h"
#include "app/form1.h"
#include "tests/app/controls.h"
#include "tests/app/fake_graph.h"
#include "tests/app/scripted_dialogs.h"

class FramePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    form.frameFolder = dir.path().toStdString() + "/";
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }

  // The animation page, as after a capture.
  void ShowFramePage() {
    Control<QTabWidget>(form, "pages")->setTabVisible(1, true);
    Control<QTabWidget>(form, "pages")->setCurrentWidget(Control<QWidget>(form, "animationPage"));
  }

 public:  // the cases of the tables act through them
  QTemporaryDir dir;
  TScriptedDialogs dialogs;
  TVaglo vaglo{std::make_unique<TFakeGraph>()};
  TForm1& form = *vaglo.Form1;
};
