// The captures on the real media graph, with clips whose frames carry their numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "capture/frame_files.h"
#include "capture/media_capture_graph.h"
#include "capture/sequence_capture.h"
#include "capture/still_capture.h"
#include "platform/bitmap.h"
#include "platform/media/media_graph.h"
#include "tests/platform/media/clip_maker.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using test_clips::ClipContainer;
using test_clips::ClipOptions;
using test_clips::TempClip;

// The clip lasts 150 frames at 25 fps, while the window below asks for 1000 to 5000 ms, well
// inside it.
constexpr int kFps = 25;
constexpr int kFrames = 150;  // 6 s

// Reads the frame number the clip drew into the picture, passing the row stride so that padded
// rows are read correctly.
int FrameNumberOf(const TBitmap& bitmap) {
  const TBitmap& b = bitmap;
  return test_clips::ReadFrameNumber(static_cast<const uint8_t*>(b.ScanLine(0)), static_cast<int>(b.RowBytes()),
                                     const_cast<TBitmap&>(b).Width(), const_cast<TBitmap&>(b).Height());
}

// One object stands in for both capture windows. It has no UI and only supplies the latency and
// range, and it records the frame number each still showed.
class QuietWindow : public TCaptureWindow, public TStillWindow {
 public:
  void PumpMessages() override {}
  void Sleep(int) override {}
  void ShowProgress() override {}
  void SetProgress(int) override {}
  void HideProgress() override {}
  void SetStatusText(const std::string&) override {}
  int32_t Latency() override { return latency; }
  int32_t StartPos() override { return start; }
  int32_t EndPos() override { return end; }
  void ShowMessage(const std::string&) override {}
  void EnableStep2Buttons() override {}
  void ClearFrameList() override {}
  void SetReferenceFrame(const TBitmap&) override {}
  void AddFrameItem(const TCapturedFrame&, const TBitmap&) override {}
  void RefreshPreview() override {}
  // k indexes the five slots below, and a slot still holding -1 means that still never arrived.
  void StillCaptured(int k, const TBitmap& frame) override { stills[k] = FrameNumberOf(frame); }

  // Times are in milliseconds: a frame every 250 ms from 1 s to 5 s unless a test changes them.
  int32_t latency = 250, start = 1000, end = 5000;
  int stills[5] = {-1, -1, -1, -1, -1};
};

class MediaCapture : public ::testing::TestWithParam<ClipContainer> {
 protected:
  // Each container parameter gets its own fresh clip without audio, rendered into an active graph
  // before every test.
  void SetUp() override {
    ClipOptions options;
    options.container = GetParam();
    options.fps = kFps;
    options.frames = kFrames;
    options.audio = false;
    clip_ = std::make_unique<TempClip>(options);
    graph_.Activate();
    graph_.RenderFile(clip_->path());
  }

  std::unique_ptr<TempClip> clip_;
  TMediaGraph graph_;
  TSampleFlag flag_;
};

TEST_P(MediaCapture, SequenceFramesAreExactToTheMillisecond) {
  TempFolder temp;
  const TFrameFolder folder(temp.path());
  TSampleFlagConnection connection(graph_, flag_);
  TMediaCaptureGraph capture(graph_);
  QuietWindow window;
  // (5000 - 1000) / 130 = 30.8, so 30 frames. Frame 2 at 1130 ms falls between the 25 fps frame
  // edges at 1120 and 1160 ms.
  window.latency = 130;  // positions that fall between frame edges too
  const TCaptureResult result = RunSequenceCapture(window, capture, flag_, folder);
  ASSERT_EQ(result.outcome, TCaptureOutcome::Captured);
  ASSERT_EQ(result.frames, 30);
  for (int n = 1; n <= result.frames; ++n) {
    TBitmap frame;
    ReadFrameFile(folder.FrameFile(n), frame);
    // Frame n is taken at the start of its interval, 1000 + (n - 1) * 130 ms.
    const int ms = 1000 + (n - 1) * 130;
    EXPECT_EQ(FrameNumberOf(frame), test_clips::FrameAtMs(ms, kFps, kFrames)) << "frame " << n << " at " << ms;
  }
}

TEST_P(MediaCapture, StillCaptureTakesFiveSuccessiveFrames) {
  TempFolder temp;
  const TFrameFolder folder(temp.path() + "/temp");
  TSampleFlagConnection connection(graph_, flag_);
  TMediaCaptureGraph capture(graph_);
  QuietWindow window;
  // Pausing, clearing the flag and then seeking to 2 s (in 100 ns units) means the wait below
  // succeeds only for a sample from the new position.
  capture.Pause();
  flag_.Clear();
  capture.Seek(int64_t{2000} * 10000);
  ASSERT_TRUE(WaitForSample(window, flag_));

  const auto result = RunStillCapture(window, capture, flag_, folder);
  ASSERT_TRUE(result);
  const int first = test_clips::FrameAtMs(2000, kFps, kFrames);
  // first_position is in 100 ns units, so dividing by 10000 gives milliseconds.
  EXPECT_EQ(test_clips::FrameAtMs(result->first_position / 10000, kFps, kFrames), first);
  for (int k = 0; k < kStillCount; ++k) {
    // Both the numbers reported to the window and the files saved must be consecutive frames
    // starting at the seek position.
    EXPECT_EQ(window.stills[k], first + k) << k;
    TBitmap still;
    still.LoadFromFile(folder.StillFile(k));
    EXPECT_EQ(still.PixelFormat(), pf24bit);
    EXPECT_EQ(FrameNumberOf(still), first + k) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Containers, MediaCapture,
                         ::testing::Values(ClipContainer::MpegPs, ClipContainer::Mp4),
                         [](const auto& info) {
                           std::string name = test_clips::ContainerName(info.param);
                           // Test names may contain only letters, digits and underscores, so a '-'
                           // in a container name is replaced.
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

}  // namespace
