/*
 * Tests RunSequenceCapture against a fake graph and a fake window that record every call made to
 * them. The capture seeks the graph once per latency step between the window's start and end,
 * waits for the sample flag that each seek sets, writes each frame to a numbered file in the frame
 * folder and lists it in the window. The fakes share one TSampleFlag with the code under test, so
 * the graph's Seek stands in for a sample arriving. Other cases cover refusals that change
 * nothing, errors thrown after the progress window is shown, cancelling part way, and
 * WaitForSample pumping messages until the flag is set.
 */
#include "capture/sequence_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "capture/frame_files.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A graph whose frames are plain colours made from their position; a seek
// delivers its frame by setting the flag, unless `deliver` is off.
class FakeGraph : public TCaptureGraph {
 public:
  explicit FakeGraph(TSampleFlag& flag) : flag_(flag) {}

  bool Active() override { return active; }
  void Pause() override { ++pauses; }
  int64_t CurrentPosition() override { return position; }
  // Records whether the flag was still set when the seek came, which shows whether the capture
  // cleared it first; positions run at 10000 units per millisecond, so 250 ms arrives as 2500000.
  void Seek(int64_t to) override {
    flag_set_at_seek.push_back(flag_.IsSet());
    seeks.push_back(to);
    position = to;
    if (deliver) flag_.Set();
  }
  uint32_t DurationMs() override { return 60000; }
  bool HasVideo() override { return reports_video; }
  // Returning false stands for a graph with no picture to copy; otherwise the frame is 32x24 of
  // one shade, the position in milliseconds divided by 10, so a frame taken at 500 ms is filled
  // with 50.
  bool CopyLastSample(TBitmap& bitmap) override {
    if (!has_video) return false;
    TBitmap frame(32, 24, pf24bit);
    const uint8_t shade = static_cast<uint8_t>(position / 10000 / 10);
    for (int y = 0; y < 24; ++y) {
      auto* row = static_cast<uint8_t*>(frame.ScanLine(y));
      for (int x = 0; x < 32 * 3; ++x) row[x] = shade;
    }
    bitmap.Assign(&frame);
    return true;
  }
  // Advances 40 ms in the same units (400000 / 10000).
  void StepFrame() override { position += 400000; }

  bool active = true;
  // With deliver off, Seek leaves the flag unset, so a wait for the sample is never satisfied by
  // the seek.
  bool deliver = true;
  bool has_video = true;
  bool reports_video = true;  // false: a file of sound only
  int pauses = 0;
  int64_t position = 0;
  std::vector<int64_t> seeks;
  // One entry per seek, in step with seeks.
  std::vector<bool> flag_set_at_seek;

 private:
  TSampleFlag& flag_;
};

class FakeWindow : public TCaptureWindow {
 public:
  void PumpMessages() override { ++pumps; }
  void Sleep(int ms) override { slept += ms; }
  void ShowProgress() override { log.push_back("show"); }
  void SetProgress(int percent) override { progress.push_back(percent); }
  void HideProgress() override { log.push_back("hide"); }
  void SetStatusText(const std::string& text) override { status.push_back(text); }
  int32_t Latency() override { return latency; }
  int32_t StartPos() override { return start; }
  int32_t EndPos() override { return end; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void EnableStep2Buttons() override { log.push_back("enable"); }
  void ClearFrameList() override {
    log.push_back("clear");
    captions.clear();
    files.clear();
    positions.clear();
  }
  // Keeps only the width, enough to show the reference frame is the graph's 32-pixel sample.
  void SetReferenceFrame(const TBitmap& frame) override { reference_width = const_cast<TBitmap&>(frame).Width(); }
  void AddFrameItem(const TCapturedFrame& captured, const TBitmap&) override {
    captions.push_back(captured.caption);
    files.push_back(captured.file_name);
    positions.push_back(captured.source_ms);
  }
  void RefreshPreview() override { ++previews; }
  // True once the list holds cancel_after captions, so 0 cancels before the first frame and 2
  // after the second; -1 never cancels.
  bool Cancelled() override { return cancel_after >= 0 && static_cast<int>(captions.size()) >= cancel_after; }

  int32_t latency = 250, start = 0, end = 1000;
  int cancel_after = -1;  // Cancel is pressed once this many frames are listed
  int pumps = 0, slept = 0, previews = 0, reference_width = 0;
  std::vector<std::string> log, messages, status, captions, files;
  std::vector<int32_t> positions;
  std::vector<int> progress;
};

TEST(SequenceCapture, CapturesOneFramePerIntervalIntoNumberedFiles) {
  TempFolder temp;
  const TFrameFolder folder(temp.path() + "/temp");
  TSampleFlag flag;
  FakeGraph graph(flag);
  FakeWindow window;
  window.end = 1100;  // the remainder is dropped

  // With latency 250 and end 1100 the plan is 1100 div 250 = 4 frames, at 0, 250, 500 and 750 ms.
  const TCaptureResult result = RunSequenceCapture(window, graph, flag, folder);
  EXPECT_EQ(result.outcome, TCaptureOutcome::Captured);
  EXPECT_EQ(result.frames, 4);
  // Each seek is the frame's milliseconds times 10000.
  EXPECT_EQ(graph.seeks, (std::vector<int64_t>{0, 2500000, 5000000, 7500000}));
  EXPECT_EQ(graph.flag_set_at_seek, std::vector<bool>(4, false));  // cleared before every seek
  EXPECT_EQ(window.captions,
            (std::vector<std::string>{"1 (0:00:00.000)", "2 (0:00:00.250)", "3 (0:00:00.500)", "4 (0:00:00.750)"}));
  EXPECT_EQ(window.positions, (std::vector<int32_t>{0, 250, 500, 750}));
  EXPECT_EQ(window.files[3], folder.FrameFile(4));
  EXPECT_EQ(window.status.back(), "4/4");
  // After frame n the progress is n * 100 / 4.
  EXPECT_EQ(window.progress, (std::vector<int>{25, 50, 75, 100}));
  EXPECT_EQ(window.previews, 4);
  EXPECT_EQ(window.reference_width, 32);
  EXPECT_EQ(window.slept, 0);  // no wait before the first frame: the pause waits for the graph itself
  EXPECT_EQ(graph.pauses, 2);
  EXPECT_EQ(window.log, (std::vector<std::string>{"enable", "clear", "show", "hide"}));
  for (int n = 1; n <= 4; ++n) {
    TBitmap frame;
    ReadFrameFile(folder.FrameFile(n), frame);
    EXPECT_EQ(frame.Width(), 32);
    // Frame n was taken at (n - 1) * 250 ms: its shade is that position div 10.
    EXPECT_NEAR(static_cast<const uint8_t*>(frame.ScanLine(12))[48], (n - 1) * 25, 3) << n;
  }
  // Only as many files as frames are written.
  EXPECT_FALSE(fs::exists(folder.FrameFile(5)));
}

TEST(SequenceCapture, AShorterCaptureLeavesTheLaterFilesOfALongerOne) {
  TempFolder temp;
  const TFrameFolder folder(temp.path());
  TSampleFlag flag;
  FakeGraph graph(flag);
  FakeWindow window;
  window.end = 2500;
  // End 2500 plans 2500 / 250 = 10 frames; the second run with end 750 plans 3.
  ASSERT_EQ(RunSequenceCapture(window, graph, flag, folder).frames, 10);
  window.end = 750;
  ASSERT_EQ(RunSequenceCapture(window, graph, flag, folder).frames, 3);
  EXPECT_EQ(window.captions.size(), 3u);
  // The shorter run overwrites files 1 to 3 only; files 4 to 10 stay until DeleteFrameFiles
  // removes all of them.
  for (int n = 4; n <= 10; ++n) EXPECT_TRUE(fs::exists(folder.FrameFile(n))) << n;
  folder.DeleteFrameFiles();
  for (int n = 1; n <= 10; ++n) EXPECT_FALSE(fs::exists(folder.FrameFile(n))) << n;
}

TEST(SequenceCapture, RefusalsAndAnInactiveGraph) {
  struct Case {
    int32_t start, end, latency;
    bool active;
    TCaptureOutcome outcome;
    const char* message;
  };
  // 501 * 250 ms at a 250 ms latency plans 501 frames, one over the limit the message names; equal
  // start and end is refused too; an inactive graph gets as far as enabling the buttons and
  // clearing the list, and its folder is created.
  const Case cases[] = {
      {0, 501 * 250, 250, true, TCaptureOutcome::Refused,
       "Frames more than 500, please change [set start] and [set end] again !"},
      {1000, 1000, 250, true, TCaptureOutcome::Refused, "Incorrect Start and End positions !"},
      {0, 1000, 250, false, TCaptureOutcome::GraphInactive, nullptr},
  };
  for (const Case& c : cases) {
    TempFolder temp;
    const TFrameFolder folder(temp.path() + "/temp");
    TSampleFlag flag;
    FakeGraph graph(flag);
    graph.active = c.active;
    FakeWindow window;
    window.start = c.start;
    window.end = c.end;
    window.latency = c.latency;
    EXPECT_EQ(RunSequenceCapture(window, graph, flag, folder).outcome, c.outcome);
    // No case reaches a seek.
    EXPECT_TRUE(graph.seeks.empty());
    if (c.message) {
      EXPECT_EQ(window.messages, std::vector<std::string>{c.message});
      EXPECT_TRUE(window.log.empty());  // nothing else changes
      EXPECT_FALSE(fs::exists(folder.Path()));
    } else {
      EXPECT_TRUE(window.messages.empty());
      EXPECT_EQ(window.log, (std::vector<std::string>{"enable", "clear"}));
      EXPECT_TRUE(fs::is_directory(folder.Path()));
    }
  }
}

TEST(SequenceCapture, ErrorsHideTheProgressWindow) {
  TempFolder temp;
  TSampleFlag flag;
  FakeGraph graph(flag);
  // CopyLastSample now fails, which the capture turns into EInvalidOperation after the progress
  // window was shown.
  graph.has_video = false;
  FakeWindow window;
  EXPECT_THROW(RunSequenceCapture(window, graph, flag, TFrameFolder(temp.path())), EInvalidOperation);
  EXPECT_EQ(window.log.back(), "hide");

  // A frame file that cannot be written stops the capture.
  graph.has_video = true;
  FakeWindow second;
  fs::create_directories(TFrameFolder(temp.path()).FrameFile(1));  // a folder where the first file should go
  EXPECT_ANY_THROW(RunSequenceCapture(second, graph, flag, TFrameFolder(temp.path())));
  EXPECT_EQ(second.log.back(), "hide");
  // The frame that failed to write is never listed.
  EXPECT_TRUE(second.captions.empty());
}

TEST(SequenceCapture, AFileWithoutPictureIsRefusedAtOnceAndTheListStays) {
  TempFolder temp;
  TSampleFlag flag;
  FakeGraph graph(flag);
  // HasVideo reports false, so the capture stops before touching the window or the graph.
  graph.reports_video = false;
  FakeWindow window;
  window.captions = {"1 (0:00:00.2ms)"};  // the last capture's list
  try {
    RunSequenceCapture(window, graph, flag, TFrameFolder(temp.path() + "/temp"));
    ADD_FAILURE() << "the capture ran";
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), kNoPictureMessage);
  }
  EXPECT_EQ(window.captions, std::vector<std::string>{"1 (0:00:00.2ms)"});
  EXPECT_TRUE(window.log.empty());
  EXPECT_EQ(window.slept, 0);
  EXPECT_TRUE(graph.seeks.empty());
}

TEST(SequenceCapture, CancelKeepsTheFramesCapturedSoFarEachWithItsFile) {
  struct Case {
    int cancel_after;
    const char* told;
  };
  // End 2500 plans 10 frames; the text names how many were kept and how many were planned.
  const Case cases[] = {
      {0, "The capture was cancelled before its first frame: the frame list is empty."},
      {2, "The capture was cancelled after 2 of 10 frames: the frame list holds those 2 frames. "
          "Press \"Rebuild\" to build them."},
  };
  for (const Case& c : cases) {
    TempFolder temp;
    const TFrameFolder folder(temp.path());
    TSampleFlag flag;
    FakeGraph graph(flag);
    FakeWindow window;
    window.end = 2500;
    window.cancel_after = c.cancel_after;
    const TCaptureResult result = RunSequenceCapture(window, graph, flag, folder);
    EXPECT_EQ(result.outcome, TCaptureOutcome::Cancelled);
    EXPECT_EQ(result.frames, c.cancel_after);
    EXPECT_EQ(result.planned, 10);
    EXPECT_EQ(window.captions.size(), size_t(c.cancel_after));
    // Files exist exactly for the frames listed before Cancel: none for 0, files 1 and 2 for 2.
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(fs::exists(folder.FrameFile(n)), n <= c.cancel_after) << n;
    EXPECT_EQ(window.log, (std::vector<std::string>{"enable", "clear", "show", "hide"}));
    EXPECT_EQ(graph.pauses, 2);  // left paused, as after a whole capture
    EXPECT_EQ(CaptureCancelledText(result), c.told);
  }
  // Cancel during the settle wait ends the wait.
  TempFolder temp;
  TSampleFlag flag;
  FakeGraph graph(flag);
  FakeWindow window;
  // Cancelled is true from the start, so any sleep in the wait would show in slept.
  window.cancel_after = 0;
  RunSequenceCapture(window, graph, flag, TFrameFolder(temp.path()));
  EXPECT_EQ(window.slept, 0);
}

TEST(SequenceCapture, TheSampleWaitPumpsUntilTheFlagArrives) {
  // The grabber answers only after a few rounds of the wait.
  class LateWindow : public FakeWindow {
   public:
    explicit LateWindow(TSampleFlag& flag) : flag_(flag) {}
    void PumpMessages() override {
      // Pumps 1 and 2 find no sample; the third sets the flag, so WaitForSample returns true after
      // exactly three pumps.
      if (++pumps == 3) flag_.Set();
    }

   private:
    TSampleFlag& flag_;
  };
  TSampleFlag flag;
  LateWindow window(flag);
  EXPECT_TRUE(WaitForSample(window, flag));
  EXPECT_EQ(window.pumps, 3);
}

}  // namespace
