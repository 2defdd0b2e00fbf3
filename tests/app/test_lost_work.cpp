// No work is lost: captures, cancelled captures, still captures, rebuilds,
// saves and closes in a random order from a fixed seed, each checked against
// what the steps say the frame list, the built animation and the files on
// disk must be.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/animation_view.h"
#include "app/app_start.h"
#include "app/form1.h"
#include "app/progress.h"
#include "app/spin_edit.h"
#include "gif/gif_image.h"
#include "tests/app/controls.h"
#include "tests/app/picture_graph.h"
#include "tests/app/scripted_dialogs.h"
#include "tests/gif/giflib_oracle.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kMs = 10000;  // 100 ns units in a millisecond

int GifFrameCount(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return static_cast<int>(DecodeWithGiflib({std::istreambuf_iterator<char>(in), {}}).frames.size());
}

// Folders under `root`, recursively, that hold files.
int FilesUnder(const std::string& root) {
  int count = 0;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator(); ++it)
    if (it->is_regular_file()) ++count;
  return count;
}

class LostWorkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    Start();
  }

  // A new session of the program on the same frame folder.
  void Start() {
    vaglo.reset();
    graph = new TPictureGraph;
    vaglo = std::make_unique<TVaglo>(std::unique_ptr<TPictureGraph>(graph));
    form().frameFolder = FrameRoot() + "/";
    graph->flag = &form().samplearrived;
    graph->durationMs = 60000;
    form().OpenVideo("/videos/clip.mpg");
    form().show();
  }

  std::string FrameRoot() const { return dir.path().toStdString() + "/frames"; }
  TForm1& form() { return *vaglo->Form1; }

  // Captures `count` frames from `start` ms at `latency` ms; with `cancelAt`,
  // Cancel is pressed at that seek, keeping cancelAt - 1 frames.
  void Capture(int start, int latency, int count, int cancelAt = 0) {
    form().startpos = start;
    form().endpos = start + latency * count;
    Control<TSpinEdit>(form(), "latencyEdit")->SetValue(latency);
    graph->seeks = 0;
    graph->onSeek = [this, cancelAt](int seek) {
      if (seek == cancelAt) form().Progress().Cancel();
    };
    Control<QPushButton>(form(), "convertButton")->click();
    graph->onSeek = nullptr;
  }

  static std::vector<int> Pictures(int start, int latency, int count) {
    std::vector<int> pictures;
    for (int i = 0; i < count; ++i) pictures.push_back(PictureAt(int64_t{start + i * latency} * kMs));
    return pictures;
  }

  // The frame list shows `frames` (drawn frame numbers), each from its file.
  void ExpectFrames(const std::vector<int>& frames) {
    auto* list = Control<QListWidget>(form(), "frameList");
    ASSERT_EQ(list->count(), static_cast<int>(frames.size()));
    ASSERT_EQ(form().FrameList().frames.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
      TBitmap frame;
      ReadFrameFile(form().FrameList().frames[i].file_name, frame);
      EXPECT_EQ(DrawnFrameNumber(frame), frames[i]) << "frame " << i;
    }
  }

  QTemporaryDir dir;
  TScriptedDialogs dialogs;
  TPictureGraph* graph = nullptr;
  std::unique_ptr<TVaglo> vaglo;
};

TEST_F(LostWorkTest, ACancelledCaptureKeepsTheListBeforeOrTheNewFramesAsAsked) {
  Capture(0, 100, 4);
  ExpectFrames(Pictures(0, 100, 4));
  ASSERT_NE(form().Animation().Animation(), nullptr);
  struct Case {
    const char* what;
    int cancelAt;  // the frames kept are one fewer
    int answer;    // 0 keeps the new frames, 1 goes back
    std::vector<int> after;
  };
  const Case cases[] = {
      {"cancelled before its first frame", 1, -1, Pictures(0, 100, 4)},
      {"going back", 3, 1, Pictures(0, 100, 4)},
      {"keeping the new frames", 3, 0, Pictures(500, 100, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.choices = {1};  // Discard: the list before is not saved
    if (c.answer >= 0) dialogs.choices.push_back(c.answer);
    const int questions = static_cast<int>(dialogs.questions.size());
    Capture(500, 100, 5, c.cancelAt);
    EXPECT_EQ(static_cast<int>(dialogs.questions.size()), questions + 1 + (c.answer >= 0 ? 1 : 0));
    ExpectFrames(c.after);
    EXPECT_FALSE(form().Progress().Running());
  }
  EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("; ").toStdString();
}

// New frames replace the list, so "Convert to GIF" and "Record Screen" over an
// unsaved animation ask first, as opening a file does: Save writes it, then
// goes on; Discard goes on; Cancel changes nothing. The list before stays a
// step back on the undo stack, with its files.
TEST_F(LostWorkTest, ConvertAndRecordOverAnUnsavedAnimationAskToSaveItFirst) {
  const struct {
    const char* what;
    bool record;
    int answer;  // 0 Save, 1 Discard, 2 Cancel
  } cases[] = {{"convert, save", false, 0}, {"convert, discard", false, 1}, {"convert, cancel", false, 2},
               {"record, save", true, 0},   {"record, discard", true, 1},   {"record, cancel", true, 2}};
  // The Record dialog is closed as it opens: the recording itself is tested on a real screen.
  bool recordDialogOpened = false;
  QTimer closeRecordDialog;
  QObject::connect(&closeRecordDialog, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        dialog && dialog->objectName() == "RecordDialog") {
      recordDialogOpened = true;
      dialog->reject();
    }
  });
  closeRecordDialog.start(10);
  const std::string kept = dir.path().toStdString() + "/kept.gif";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.choices = {1};  // discarding what a case before left
    Capture(0, 100, 3);
    ASSERT_TRUE(form().Model().Unsaved());
    dialogs.questions.clear();
    fs::remove(kept);
    recordDialogOpened = false;

    dialogs.choices = {c.answer};
    dialogs.answers = {QString::fromStdString(kept)};
    graph->seeks = 0;
    if (c.record)
      Control<QPushButton>(form(), "recordScreenButton")->click();
    else
      Capture(500, 100, 2);
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("; ").toStdString();
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(dialogs.questions[0], c.record ? "The animation is not saved. Save before recording the screen?"
                                             : "The animation is not saved. Save before converting \"clip.mpg\"?");
    EXPECT_EQ(fs::exists(kept), c.answer == 0);
    if (c.answer == 0) {
      EXPECT_EQ(GifFrameCount(kept), 3);
    }
    EXPECT_EQ(recordDialogOpened, c.record && c.answer != 2);
    EXPECT_EQ(graph->seeks > 0, !c.record && c.answer != 2) << "captured";
    const bool replaced = !c.record && c.answer != 2;
    ExpectFrames(replaced ? Pictures(500, 100, 2) : Pictures(0, 100, 3));
    if (!replaced) continue;
    // Undo brings the list before back from its own files; Redo the new one.
    QUndoStack& stack = form().Model().UndoStack();
    EXPECT_EQ(stack.undoText(), "Convert to GIF");
    stack.undo();
    ExpectFrames(Pictures(0, 100, 3));
    EXPECT_EQ(form().Animation().Animation(), nullptr) << "the new frames' animation still shows";
    EXPECT_EQ(form().Model().Unsaved(), c.answer != 0);
    stack.redo();
    ExpectFrames(Pictures(500, 100, 2));
  }
}

// The frames a step back on the undo stack keep their files until no step
// can reach them: a new edit after an undo drops the frames undone.
TEST_F(LostWorkTest, TheFilesOfAListStayWhileUndoCanBringItBack) {
  auto captureFolders = [this] {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(FrameRoot()))
      count += entry.path().filename().string().starts_with("capture-");
    return count;
  };
  dialogs.choices = {1, 1};
  Capture(0, 100, 3);
  Capture(500, 100, 2);
  EXPECT_EQ(captureFolders(), 2);
  QUndoStack& stack = form().Model().UndoStack();
  stack.undo();
  ExpectFrames(Pictures(0, 100, 3));
  EXPECT_EQ(captureFolders(), 2) << "redo must still find the new frames";
  form().Model().Edit("Remove Frames", [](TAnimationEdits& s) { s.list.frames[0].excluded = true; });
  EXPECT_EQ(captureFolders(), 1);
  ExpectFrames(Pictures(0, 100, 3));
  stack.undo();
  stack.undo();  // before the first capture: no frames, nothing to build
  ExpectFrames({});
  EXPECT_FALSE(Control<QPushButton>(form(), "rebuildButton")->isEnabled());
  EXPECT_EQ(captureFolders(), 1);
  stack.redo();
  ExpectFrames(Pictures(0, 100, 3));
  EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("; ").toStdString();
}

TEST_F(LostWorkTest, TheStillsAndTheAnimationPagesLiveSideBySideAndGoAtExit) {
  Capture(0, 100, 3);
  Control<QPushButton>(form(), "captureJpegButton")->click();
  auto* pages = Control<QTabWidget>(form(), "pages");
  EXPECT_TRUE(pages->isTabVisible(pages->indexOf(Control<QWidget>(form(), "animationPage"))));
  EXPECT_TRUE(pages->isTabVisible(pages->indexOf(Control<QWidget>(form(), "stillsPage"))));
  ASSERT_NE(form().Animation().Animation(), nullptr);  // the animation is still there
  EXPECT_GT(FilesUnder(FrameRoot()), 3);
  dialogs.choices = {1};  // Discard
  form().close();
  EXPECT_FALSE(form().isVisible());
  EXPECT_EQ(FilesUnder(FrameRoot()), 0) << "frames and stills stay after exit";
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0], "The animation and the captured pictures are not saved. Save before closing?");
}

// The steps and what they leave. A saved file never changes afterwards.
TEST_F(LostWorkTest, NoWorkIsLostInARandomSequenceOfTwoHundredSteps) {
  std::mt19937 random(20261215);
  auto pick = [&random](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
  std::vector<int> frames;                 // drawn frame numbers the list holds
  int built = -1;                          // frames of the animation shown, -1 for none
  bool stills = false;                     // stills captured this session
  std::map<std::string, int> saved;        // saved GIFs and their frame counts
  int saves = 0;
  // The lists the undo stack holds (each capture a step), the one shown, and
  // the one saved last (-1: none, or a step dropped since).
  std::vector<std::vector<int>> history{{}};
  int shown = 0;
  int savedStep = -1;
  auto newList = [&](std::vector<int> list) {
    history.resize(shown + 1);
    if (savedStep > shown) savedStep = -1;
    history.push_back(std::move(list));
    frames = history[++shown];
  };
  auto unsaved = [&] { return !frames.empty() && savedStep != shown; };
  auto saveAs = [&](std::string target) {
    saved[target] = static_cast<int>(frames.size());
    savedStep = shown;
  };
  auto newTarget = [&] { return dir.path().toStdString() + "/saved" + std::to_string(++saves) + ".gif"; };
  for (int step = 0; step < 200; ++step) {
    const int action = pick(8);
    std::string what;
    switch (action) {
      case 0: {  // a capture that runs to its end and builds, asking first over unsaved work
        const int start = 100 * pick(20), latency = 100 * (1 + pick(3)), count = 1 + pick(4);
        const int answer = unsaved() ? pick(3) : -1;
        what = "capture, answer " + std::to_string(answer);
        std::string target;
        if (answer >= 0) dialogs.choices = {answer};
        if (answer == 0) dialogs.answers.push_back(QString::fromStdString(target = newTarget()));
        const int questions = static_cast<int>(dialogs.questions.size());
        Capture(start, latency, count);
        dialogs.choices.clear();
        EXPECT_EQ(static_cast<int>(dialogs.questions.size()), questions + (answer >= 0)) << "step " << step;
        if (answer == 0) saveAs(target);
        if (answer == 2) break;
        newList(Pictures(start, latency, count));
        built = count;
        break;
      }
      case 1: {  // a cancelled capture
        const int start = 100 * pick(20), count = 2 + pick(4), cancelAt = 1 + pick(count);
        const int answer = pick(2);
        what = "cancelled capture, answer " + std::to_string(answer);
        dialogs.choices = {answer};
        if (unsaved()) dialogs.choices.push_front(1);  // Discard
        Capture(start, 100, count, cancelAt);
        const int kept = cancelAt - 1;
        if (kept > 0 && (frames.empty() || answer == 0)) {
          newList(Pictures(start, 100, kept));
          built = -1;  // the new frames are listed, not built
        }
        dialogs.choices.clear();
        break;
      }
      case 2:  // a still capture
        what = "still capture";
        Control<QPushButton>(form(), "captureJpegButton")->click();
        stills = true;
        break;
      case 3:  // rebuild
        what = "rebuild";
        if (frames.empty()) continue;
        Control<QPushButton>(form(), "rebuildButton")->click();
        built = static_cast<int>(frames.size());
        break;
      case 4: {  // save the animation as a new file
        what = "save";
        if (frames.empty()) continue;
        const std::string target = newTarget();
        dialogs.answers.push_back(QString::fromStdString(target));
        Control<QPushButton>(form(), "saveGifButton")->click();
        saveAs(target);
        built = static_cast<int>(frames.size());
        break;
      }
      case 5: {  // close: Save, Discard, or Cancel and stay
        const int answer = pick(3);
        what = "close, answer " + std::to_string(answer);
        const int questions = static_cast<int>(dialogs.questions.size());
        dialogs.choices = {answer};
        std::string target;
        const bool animationUnsaved = unsaved();
        if (answer == 0 && animationUnsaved) dialogs.answers.push_back(QString::fromStdString(target = newTarget()));
        if (answer == 0 && stills) dialogs.answers.push_back(dir.path() + "/still.jpg");
        form().close();
        if (!target.empty()) saveAs(target);
        dialogs.choices.clear();
        const bool asked = static_cast<int>(dialogs.questions.size()) > questions;
        EXPECT_EQ(asked, animationUnsaved || stills) << "step " << step;
        if (asked && answer == 2) {
          EXPECT_TRUE(form().isVisible()) << "step " << step;
          break;
        }
        EXPECT_FALSE(form().isVisible()) << "step " << step;
        EXPECT_EQ(FilesUnder(FrameRoot()), 0) << "step " << step << ": files left after exit";
        Start();
        frames.clear();
        history = {{}};
        shown = 0;
        savedStep = -1;
        built = -1;
        stills = false;
        break;
      }
      case 6:  // undo: the list before, from its files, not built
        what = "undo";
        if (shown == 0) continue;
        Control<QAction>(form(), "UndoAction")->trigger();
        frames = history[--shown];
        built = -1;
        break;
      case 7:  // redo
        what = "redo";
        if (shown + 1 == static_cast<int>(history.size())) continue;
        Control<QAction>(form(), "RedoAction")->trigger();
        frames = history[++shown];
        built = -1;
        break;
    }
    SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("; ").toStdString();
    ASSERT_FALSE(form().Progress().Running());
    ExpectFrames(frames);
    if (built < 0) {
      EXPECT_EQ(form().Animation().Animation(), nullptr);
    } else {
      ASSERT_NE(form().Animation().Animation(), nullptr);
      EXPECT_EQ(form().Animation().Animation()->Frames->ItemCount(), built);
    }
    EXPECT_EQ(form().Model().Unsaved(), unsaved());
    auto* pages = Control<QTabWidget>(form(), "pages");
    EXPECT_EQ(pages->isTabVisible(pages->indexOf(Control<QWidget>(form(), "stillsPage"))), stills);
    for (const auto& [file, count] : saved) EXPECT_EQ(GifFrameCount(file), count) << file;
  }
  EXPECT_GE(saved.size(), 1u);
}

}  // namespace
