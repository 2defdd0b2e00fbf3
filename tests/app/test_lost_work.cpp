// No work is lost: captures, cancelled captures, still captures, rebuilds,
// saves and closes in a random order from a fixed seed, each checked against
// what the steps say the frame list, the built animation and the files on
// disk must be.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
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
    if (c.answer >= 0) dialogs.choices = {c.answer};
    const int questions = static_cast<int>(dialogs.questions.size());
    Capture(500, 100, 5, c.cancelAt);
    EXPECT_EQ(static_cast<int>(dialogs.questions.size()), questions + (c.answer >= 0 ? 1 : 0));
    ExpectFrames(c.after);
    EXPECT_FALSE(form().Progress().Running());
  }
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
  bool unsaved = false;                    // work the window must ask about at close
  std::map<std::string, int> saved;        // saved GIFs and their frame counts
  int saves = 0;
  for (int step = 0; step < 200; ++step) {
    const int action = pick(6);
    std::string what;
    switch (action) {
      case 0: {  // a capture that runs to its end and builds
        const int start = 100 * pick(20), latency = 100 * (1 + pick(3)), count = 1 + pick(4);
        what = "capture";
        Capture(start, latency, count);
        frames = Pictures(start, latency, count);
        built = count;
        unsaved = true;
        break;
      }
      case 1: {  // a cancelled capture
        const int start = 100 * pick(20), count = 2 + pick(4), cancelAt = 1 + pick(count);
        const int answer = pick(2);
        what = "cancelled capture, answer " + std::to_string(answer);
        dialogs.choices = {answer};
        Capture(start, 100, count, cancelAt);
        const int kept = cancelAt - 1;
        if (kept > 0 && (frames.empty() || answer == 0)) {
          frames = Pictures(start, 100, kept);
          built = -1;  // the new frames are listed, not built
          unsaved = true;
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
        const std::string target = dir.path().toStdString() + "/saved" + std::to_string(++saves) + ".gif";
        dialogs.answers.push_back(QString::fromStdString(target));
        Control<QPushButton>(form(), "saveGifButton")->click();
        saved[target] = static_cast<int>(frames.size());
        built = static_cast<int>(frames.size());
        unsaved = false;
        break;
      }
      case 5: {  // close: Save, Discard, or Cancel and stay
        const int answer = pick(3);
        what = "close, answer " + std::to_string(answer);
        const int questions = static_cast<int>(dialogs.questions.size());
        dialogs.choices = {answer};
        std::string target;
        if (answer == 0 && unsaved) {
          target = dir.path().toStdString() + "/saved" + std::to_string(++saves) + ".gif";
          dialogs.answers.push_back(QString::fromStdString(target));
        }
        if (answer == 0 && stills) dialogs.answers.push_back(dir.path() + "/still.jpg");
        form().close();
        if (!target.empty()) saved[target] = static_cast<int>(frames.size());
        dialogs.choices.clear();
        const bool asked = static_cast<int>(dialogs.questions.size()) > questions;
        EXPECT_EQ(asked, unsaved || stills) << "step " << step;
        if (asked && answer == 2) {
          EXPECT_TRUE(form().isVisible()) << "step " << step;
          break;
        }
        EXPECT_FALSE(form().isVisible()) << "step " << step;
        EXPECT_EQ(FilesUnder(FrameRoot()), 0) << "step " << step << ": files left after exit";
        Start();
        frames.clear();
        built = -1;
        stills = false;
        unsaved = false;
        break;
      }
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
    EXPECT_EQ(form().Model().Unsaved(), unsaved);
    auto* pages = Control<QTabWidget>(form(), "pages");
    EXPECT_EQ(pages->isTabVisible(pages->indexOf(Control<QWidget>(form(), "stillsPage"))), stills);
    for (const auto& [file, count] : saved) EXPECT_EQ(GifFrameCount(file), count) << file;
  }
  EXPECT_GE(saved.size(), 1u);
}

}  // namespace
