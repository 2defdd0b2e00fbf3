// Runs under an X server of its own (xvfb-run, 24 bits deep): records a
// picture of known pixels through the X11 backend.
#include "capture/screen_recording.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "capture/frame_files.h"
#include "platform/bitmap.h"
#include "tests/support/screen_error.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_picture.h"

namespace {

// The picture is shown at this offset, so a whole-screen recording finds it at (kLeft, kTop) and
// not at the origin.
constexpr int kLeft = 37, kTop = 21, kWidth = 160, kHeight = 96;

// The pixels of a frame file, 3 bytes each, top row first.
std::vector<uint8_t> PixelsOf(const std::string& file_name, int x = 0, int y = 0,
                              int width = kWidth, int height = kHeight) {
  TBitmap frame;
  ReadFrameFile(file_name, frame);
  const TPixelView view = frame.View().SubView(x, y, width, height);
  std::vector<uint8_t> pixels;
  for (int r = 0; r < view.height; ++r)
    pixels.insert(pixels.end(), view.Row(r), view.Row(r) + view.width * 3);
  return pixels;
}

// The inode number tells whether two frame names lead to the same file on disk.
ino_t FileOf(const std::string& file_name) {
  struct stat status {};
  EXPECT_EQ(stat(file_name.c_str(), &status), 0) << file_name;
  return status.st_ino;
}

class ScreenRecordingTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so picture_ must come before shown_, which
  // displays it.
  const std::vector<uint8_t> picture_ = KnownPicture(kWidth, kHeight);
  ShownPicture shown_{kLeft, kTop, kWidth, kHeight, picture_};
  TempFolder folder_;
};

TEST_F(ScreenRecordingTest, EveryFrameOfTheAreaIsThePictureBitExactWithRisingTimes) {
  struct Case {
    const char* name;
    TScreenArea area;
    int x, y;  // where the picture lies in the recorded frames
  };
  // The region covers exactly the shown picture. The window case gives no geometry, only the
  // window's id, and a default TScreenArea is the whole screen.
  TScreenArea region{TScreenArea::TKind::Region, kLeft, kTop, kWidth, kHeight, 0};
  TScreenArea window{TScreenArea::TKind::Window, 0, 0, 0, 0, shown_.Window()};
  const Case cases[] = {
      {"region", region, 0, 0},
      {"window", window, 0, 0},
      {"screen", TScreenArea{}, kLeft, kTop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScreenOptions options;
    options.area = c.area;
    const auto source = OpenScreenSource(options);
    TScreenRecording recording(*source, TFrameFolder(folder_.path()), options.frames_per_second);
    // Long enough for two pictures even when a loaded machine delays the
    // first one by most of a second (seen under ThreadSanitizer).
    const TFrameList list = recording.Run(1500);
    // At least two pictures are needed to check rising times and the sharing of files.
    ASSERT_GE(list.frames.size(), 2u);
    EXPECT_EQ(recording.Status().frames, static_cast<int>(list.frames.size()));
    for (size_t i = 0; i < list.frames.size(); ++i) {
      const TFrameEntry& frame = list.frames[i];
      EXPECT_EQ(PixelsOf(frame.file_name, c.x, c.y), picture_) << "frame " << i + 1;
      EXPECT_GT(frame.delay_ms, 0);
      // Delays are positive whole hundredths of a second, so always multiples of 10 ms.
      EXPECT_EQ(frame.delay_ms % 10, 0);
      if (i > 0) {
        EXPECT_GT(frame.source_time, list.frames[i - 1].source_time);
      }
    }
    // The first frame starts the clock at 0 and is written as frame1.bmp in the folder.
    EXPECT_EQ(list.frames[0].source_time, 0.0);
    EXPECT_EQ(list.frames[0].file_name, folder_ / "frame1.bmp");
    for (const TFrameEntry& frame : list.frames) {  // a still screen is written once
      EXPECT_EQ(FileOf(frame.file_name), FileOf(list.frames[0].file_name)) << frame.file_name;
    }
  }
}

// A picture that changes halfway: frames showing the same picture share one
// file, and a changed picture gets a file of its own.
TEST_F(ScreenRecordingTest, OnlyAChangedPictureIsWrittenAgain) {
  std::vector<uint8_t> changed = picture_;
  // Flipping the top bit of the first byte of every pixel makes every pixel of the new picture
  // differ from the old one.
  for (size_t i = 0; i < changed.size(); i += 3) changed[i] ^= 0x80;
  TScreenOptions options;
  options.area = {TScreenArea::TKind::Region, kLeft, kTop, kWidth, kHeight, 0};
  const auto source = OpenScreenSource(options);
  TScreenRecording recording(*source, TFrameFolder(folder_.path()), options.frames_per_second);
  std::unique_ptr<ShownPicture> over;
  // Waits for 3 recorded frames, covers the picture with the changed one, then waits for 3 more
  // before stopping, so both pictures are recorded. Run(0) runs until Stop, while Status is read
  // from this other thread.
  std::thread changer([&] {
    while (recording.Status().frames < 3) std::this_thread::yield();
    over = std::make_unique<ShownPicture>(kLeft, kTop, kWidth, kHeight, changed);
    const int shown_at = recording.Status().frames;
    while (recording.Status().frames < shown_at + 3) std::this_thread::yield();
    recording.Stop();
  });
  const TFrameList list = recording.Run(0);
  changer.join();
  std::vector<std::vector<uint8_t>> pixels;
  for (const TFrameEntry& frame : list.frames) pixels.push_back(PixelsOf(frame.file_name));
  EXPECT_EQ(pixels.front(), picture_);
  EXPECT_EQ(pixels.back(), changed);
  for (size_t i = 1; i < list.frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    EXPECT_TRUE(pixels[i] == picture_ || pixels[i] == changed);
    const bool shared = FileOf(list.frames[i].file_name) == FileOf(list.frames[i - 1].file_name);
    // Consecutive frames share a file exactly when their pixels are equal, so each change of
    // picture brings a new file.
    EXPECT_EQ(shared, pixels[i] == pixels[i - 1]);
  }
}

TEST_F(ScreenRecordingTest, StopFromAnotherThreadEndsARecordingWithoutLimit) {
  TScreenOptions options;
  options.area = {TScreenArea::TKind::Region, kLeft, kTop, kWidth, kHeight, 0};
  // Recording with the pointer shown must also end on Stop.
  options.pointer = true;
  const auto source = OpenScreenSource(options);
  TScreenRecording recording(*source, TFrameFolder(folder_.path()), options.frames_per_second);
  std::thread stopper([&] {
    while (recording.Status().frames < 3) std::this_thread::yield();
    recording.Stop();
  });
  const TFrameList list = recording.Run(0);
  stopper.join();
  EXPECT_GE(list.frames.size(), 3u);
}

TEST_F(ScreenRecordingTest, AreasThatCannotBeRecordedAreClearErrors) {
  struct Case {
    const char* name;
    TScreenArea area;
    int fps;
    const char* says;
  };
  // The first region runs from (1000, 700) for 200 pixels and goes past the screen's edge. The
  // second has zero width, the window id is unlikely to exist, and 500 frames a second is asked
  // for at full screen.
  const Case cases[] = {
      {"past the screen's edge",
       {TScreenArea::TKind::Region, 1000, 700, 200, 200, 0},
       25,
       "cannot record the region"},
      {"an empty region", {TScreenArea::TKind::Region, 0, 0, 0, 10, 0}, 25, "empty region"},
      {"no such window", {TScreenArea::TKind::Window, 0, 0, 0, 0, 0x7ffffff}, 25, "window"},
      {"too fast", TScreenArea{}, 500, "frames a second"},
  };
  for (const Case& c : cases) {
    TScreenOptions options;
    options.area = c.area;
    options.frames_per_second = c.fps;
    ExpectScreenError(c.name, options, c.says);
  }
}

}  // namespace
