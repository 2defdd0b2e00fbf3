// Runs inside wayland_session.sh (a headless sway, PipeWire and the desktop
// portal): shows a picture of known pixels as sway's background and records
// it through the portal and PipeWire, the way a Wayland desktop is recorded.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "capture/frame_files.h"
#include "capture/screen_recording.h"
#include "platform/bitmap.h"
#include "platform/png/png_codec.h"
#include "tests/support/known_picture.h"
#include "tests/support/screen_error.h"
#include "tests/support/temp_folder.h"

namespace {

// sway's headless output, as the session script sets it up, with a bar of
// changing text along its bottom (less than 80 rows high) that keeps the
// compositor sending pictures: only the rows above it are compared.
constexpr int kScreenWidth = 640, kScreenHeight = 480, kStillRows = 400;
constexpr int kLeft = 37, kTop = 21, kWidth = 160, kHeight = 96;

std::vector<uint8_t> PixelsOf(const TPixelView& view) {
  std::vector<uint8_t> pixels;
  const int size = view.layout == TPixelLayout::Bgr24 ? 3 : 4;
  for (int y = 0; y < view.height; ++y) {
    for (int x = 0; x < view.width; ++x) {
      const uint8_t* p = view.Row(y) + x * size;
      pixels.insert(pixels.end(), p, p + 3);
    }
  }
  return pixels;
}

// The pixels of a frame file, or of its top `rows` when given.
std::vector<uint8_t> PixelsOfFile(const std::string& file_name, int rows = 0) {
  TBitmap frame;
  ReadFrameFile(file_name, frame);
  TPixelView view = frame.View();
  if (rows > 0) view = view.SubView(0, 0, view.width, rows);
  return PixelsOf(view);
}

std::vector<uint8_t> Cut(const std::vector<uint8_t>& screen, int x, int y, int width,
                         int height) {
  std::vector<uint8_t> part;
  for (int r = y; r < y + height; ++r) {
    const auto row = screen.begin() + (size_t(r) * kScreenWidth + x) * 3;
    part.insert(part.end(), row, row + width * 3);
  }
  return part;
}

class WaylandRecordingTest : public ::testing::Test {
 protected:
  // The known picture becomes the output's background; grim (the
  // compositor's own screenshot) says when it is on the screen.
  static void SetUpTestSuite() {
    shown_ = new TempFolder;
    chmod(shown_->path().c_str(), 0755);  // sway's background program reads it
    const std::vector<uint8_t> picture = KnownPicture(kScreenWidth, kScreenHeight);
    TPixelView view;
    view.layout = TPixelLayout::Bgr24;
    view.width = kScreenWidth;
    view.height = kScreenHeight;
    view.stride = kScreenWidth * 3;
    view.pixels = const_cast<uint8_t*>(picture.data());
    WritePngFile(view, *shown_ / "known.png");
    const std::string show = "swaymsg -q output HEADLESS-1 bg " + (*shown_ / "known.png") + " center";
    ASSERT_EQ(std::system(show.c_str()), 0);
    const std::string shot = "grim " + (*shown_ / "shot.png");
    for (int i = 0; i < 100; ++i) {
      if (std::system(shot.c_str()) == 0) {
        TBitmap screen;
        ReadPngFile(*shown_ / "shot.png", screen);
        const TPixelView still = screen.View().SubView(0, 0, kScreenWidth, kStillRows);
        if (PixelsOf(still) == Cut(picture, 0, 0, kScreenWidth, kStillRows)) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    FAIL() << "sway never showed the known picture";
  }
  static void TearDownTestSuite() { delete shown_; }

  static TempFolder* shown_;
  const std::vector<uint8_t> picture_ = KnownPicture(kScreenWidth, kScreenHeight);
  TempFolder folder_;
};
TempFolder* WaylandRecordingTest::shown_ = nullptr;

TEST_F(WaylandRecordingTest, TheSessionIsRecordedThroughThePortal) {
  ASSERT_NE(std::getenv("WAYLAND_DISPLAY"), nullptr) << "run inside wayland_session.sh";
  EXPECT_EQ(std::getenv("DISPLAY"), nullptr);
}

TEST_F(WaylandRecordingTest, EveryFrameOfTheAreaIsThePictureBitExactWithRisingTimes) {
  struct Case {
    const char* name;
    TScreenArea area;
    bool pointer;
    int width, height, compared_rows;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {"screen", TScreenArea{}, false, kScreenWidth, kScreenHeight, kStillRows,
       Cut(picture_, 0, 0, kScreenWidth, kStillRows)},
      {"region with pointer",  // no pointer device: nothing is drawn over the picture
       {TScreenArea::TKind::Region, kLeft, kTop, kWidth, kHeight, 0}, true, kWidth, kHeight,
       kHeight, Cut(picture_, kLeft, kTop, kWidth, kHeight)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScreenOptions options;
    options.area = c.area;
    options.pointer = c.pointer;
    const auto source = OpenScreenSource(options);
    ASSERT_EQ(source->Width(), c.width);
    ASSERT_EQ(source->Height(), c.height);
    TScreenRecording recording(*source, TFrameFolder(folder_.path()), options.frames_per_second);
    // Long enough for two pictures even when a loaded machine delays the
    // first one by most of a second (seen under ThreadSanitizer).
    const TFrameList list = recording.Run(1500);
    ASSERT_GE(list.frames.size(), 2u);
    for (size_t i = 0; i < list.frames.size(); ++i) {
      const TFrameEntry& frame = list.frames[i];
      EXPECT_EQ(PixelsOfFile(frame.file_name, c.compared_rows), c.expected) << "frame " << i + 1;
      EXPECT_GT(frame.delay_ms, 0);
      if (i > 0) {
        EXPECT_GT(frame.source_time, list.frames[i - 1].source_time);
      }
    }
  }
}

TEST_F(WaylandRecordingTest, AreasThatCannotBeRecordedAreClearErrors) {
  struct Case {
    const char* name;
    TScreenArea area;
    const char* says;
  };
  const Case cases[] = {
      {"past the output's edge",
       {TScreenArea::TKind::Region, 600, 400, 100, 100, 0},
       "does not lie inside the shared monitor at 0,0 640x480"},
      {"a window named by its X id",
       {TScreenArea::TKind::Window, 0, 0, 0, 0, 0x400001},
       "pick the window in the desktop's own dialog"},
  };
  for (const Case& c : cases) {
    TScreenOptions options;
    options.area = c.area;
    ExpectScreenError(c.name, options, c.says);
  }
}

}  // namespace
