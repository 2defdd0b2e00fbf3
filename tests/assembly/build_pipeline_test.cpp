#include "assembly/build_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "assembly/build_text.h"
#include "assembly/frame_differ.h"
#include "assembly/frame_reduce.h"
#include "assembly/frame_sink.h"
#include "assembly/option_text.h"
#include "capture/frame_files.h"
#include "capture/frame_folder.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_sub_image.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "platform/worker_pool.h"
#include "tests/assembly/treatment_oracle.h"
#include "tests/gif/giflib_oracle.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A picture of flat rectangles: `background` everywhere, `blocks` drawn over it.
struct Block {
  int left, top, width, height;
  TColor colour;
};
void WritePicture(const std::string& file, int width, int height, TColor background,
                  const std::vector<Block>& blocks = {}) {
  TBitmap picture(width, height, pf24bit);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      TColor c = background;
      for (const Block& b : blocks) {
        if (x >= b.left && x < b.left + b.width && y >= b.top && y < b.top + b.height) c = b.colour;
      }
      picture.SetPixel(x, y, c);
    }
  }
  WriteFrameFile(picture, file);
}

// Frames 1..count of `folder`, the ones at `excluded` rows left out.
TFrameList ListOf(const TFrameFolder& folder, int count, const std::vector<int>& excluded = {}) {
  TFrameList list;
  for (int n = 1; n <= count; ++n) {
    TFrameEntry entry;
    entry.file_name = folder.FrameFile(n);
    entry.caption = std::to_string(n);
    list.frames.push_back(entry);
  }
  for (int row : excluded) list.frames[row].excluded = true;
  return list;
}

class FakeBuildWindow : public TBuildWindow {
 public:
  void PumpMessages() override { ++pumps; }
  void Sleep(int) override {}
  bool Cancelled() override { return cancel_after_reads >= 0 && option_reads >= cancel_after_reads; }
  void ShowProgress() override { log.push_back("show"); }
  void SetProgress(int percent) override { progress.push_back(percent); }
  void HideProgress() override { log.push_back("hide"); }
  void SetStatusText(const std::string& text) override { status.push_back(text); }
  int32_t Latency() override { return latency; }
  TFrameList FrameList() override { return frames; }
  TFrameOptions FrameOptions() override {
    ++option_reads;
    return options;
  }
  void ShowAnimation(std::unique_ptr<TGIFImage> image) override { animation = std::move(image); }

  int32_t latency = 250;
  TFrameList frames;
  TFrameOptions options;
  int pumps = 0, option_reads = 0;
  int cancel_after_reads = -1;  // Cancel is pressed once the options were read this many times
  std::vector<std::string> log, status;
  std::vector<int> progress;
  std::unique_ptr<TGIFImage> animation;
};

std::vector<uint8_t> SavedBytes(TGIFImage& image) {
  TMemoryStream stream;
  image.SaveToStream(&stream);
  const auto* data = static_cast<const uint8_t*>(stream.Memory());
  return std::vector<uint8_t>(data, data + stream.Size());
}

class BuildTest : public ::testing::Test {
 protected:
  void SetUp() override { InitializeGIFUnit(); }

  TempFolder temp_;
  TFrameFolder folder_{temp_.path()};
  FakeBuildWindow window_;
};

TEST_F(BuildTest, DelaysLoopExtensionAndTables) {
  for (int n = 1; n <= 3; ++n) WritePicture(folder_.FrameFile(n), 40, 30, RGB(n * 60, 100, 200 - n * 50));
  window_.frames = ListOf(folder_, 3);
  for (const auto& [latency, delay] : std::vector<std::pair<int, int>>{{25, 2}, {250, 25}, {5000, 500}}) {
    window_.latency = latency;
    BuildAnimation(window_);
    ASSERT_TRUE(window_.animation);
    const GiflibImage gif = DecodeWithGiflib(SavedBytes(*window_.animation));
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_EQ(gif.loopCount, 0);
    EXPECT_EQ(gif.width, 40);
    EXPECT_EQ(gif.height, 30);
    for (const GiflibFrame& f : gif.frames) {
      EXPECT_EQ(f.delay, delay);
      EXPECT_EQ(f.localColors.size(), 2u);  // the one colour drawn
      EXPECT_EQ(f.transparent, -1);
    }
  }
  // The loop extension is on frame 0 only, before its graphic control extension.
  TGIFSubImage* first = window_.animation->Frames->Frame(0);
  ASSERT_EQ(first->ExtensionBlocks->ItemCount(), 2);
  EXPECT_NE(dynamic_cast<TGIFAppExtNSLoop*>(first->ExtensionBlocks->Extension(0)), nullptr);
  EXPECT_NE(dynamic_cast<TGIFGraphicControlExtension*>(first->ExtensionBlocks->Extension(1)), nullptr);
  EXPECT_EQ(window_.animation->Frames->Frame(1)->ExtensionBlocks->ItemCount(), 1);
  EXPECT_EQ(window_.status.back(), kBuildFinishedText);
  EXPECT_EQ(window_.log.back(), "hide");
}

TEST_F(BuildTest, ExcludedItemsKeepTheirNumbersAndProgressCountsAllItems) {
  const TColor colours[] = {clRed, clLime, clBlue, clYellow};
  for (int n = 1; n <= 4; ++n) WritePicture(folder_.FrameFile(n), 16, 16, colours[n - 1]);
  window_.frames = ListOf(folder_, 4, {0, 1});
  BuildAnimation(window_);
  const GiflibImage gif = DecodeWithGiflib(SavedBytes(*window_.animation));
  ASSERT_EQ(gif.frames.size(), 2u);
  const auto shown = ShownAfterEachFrame(gif);
  EXPECT_NEAR(shown[0][0][2], 255, 8);  // "frame3.bmp" is blue
  EXPECT_NEAR(shown[1][0][0], 255, 8);  // "frame4.bmp" is yellow
  EXPECT_NEAR(shown[1][0][1], 255, 8);
  EXPECT_EQ(window_.status, (std::vector<std::string>{"2/4 50%", "3/4 75%", kBuildFinishedText}));
  EXPECT_EQ(window_.progress, (std::vector<int>{50, 75}));
  EXPECT_EQ(window_.option_reads, 2);  // asked anew for every included frame
}

TEST_F(BuildTest, TheListGivesOrderAndDelays) {
  const TColor colours[] = {clRed, clLime, clBlue};
  for (int n = 1; n <= 3; ++n) WritePicture(folder_.FrameFile(n), 16, 16, colours[n - 1]);
  window_.frames = ListOf(folder_, 3, {1});
  window_.frames.order = TFrameOrder::Reverse;
  window_.frames.speed_percent = 200;
  window_.frames.frames[0].delay_ms = 700;
  BuildAnimation(window_);
  const GiflibImage gif = DecodeWithGiflib(SavedBytes(*window_.animation));
  ASSERT_EQ(gif.frames.size(), 2u);
  const auto shown = ShownAfterEachFrame(gif);
  EXPECT_NEAR(shown[0][0][2], 255, 8);  // "3.jpg" (blue) first
  EXPECT_NEAR(shown[1][0][0], 255, 8);  // then "1.jpg" (red)
  EXPECT_EQ(gif.frames[0].delay, 12);   // 250 ms at twice the speed
  EXPECT_EQ(gif.frames[1].delay, 35);   // its own 700 ms at twice the speed
  // Orders other than forward count positions in the play order.
  EXPECT_EQ(window_.status, (std::vector<std::string>{"0/2 0%", "1/2 50%", kBuildFinishedText}));
}

TEST_F(BuildTest, NothingToBuildGivesAnEmptyAnimation) {
  for (const TFrameList& frames : {ListOf(folder_, 0), ListOf(folder_, 1, {0})}) {
    window_.frames = frames;
    window_.animation.reset();
    BuildAnimation(window_);
    ASSERT_TRUE(window_.animation);
    EXPECT_EQ(window_.animation->Frames->ItemCount(), 0);
    EXPECT_EQ(window_.status.back(), kBuildFinishedText);
  }
}

TEST_F(BuildTest, FailuresDiscardThePartialAnimation) {
  WritePicture(folder_.FrameFile(1), 16, 16, clRed);
  std::ofstream(folder_.FrameFile(2)) << "not a picture";
  struct Case {
    int count;
    int zoom;
  };
  const Case cases[] = {
      {2, 100},  // a file that is not a picture
      {3, 100},  // (and a missing one after it)
      {1, 1},    // a zoom that leaves no picture
  };
  for (const Case& c : cases) {
    FakeBuildWindow window;
    window.frames = ListOf(folder_, c.count);
    window.options.zoom_percent = c.zoom;
    EXPECT_ANY_THROW(BuildAnimation(window));
    EXPECT_FALSE(window.animation);
    EXPECT_EQ(window.log.back(), "hide");
  }
  FakeBuildWindow missing;
  missing.frames = ListOf(folder_, 3, {1});
  EXPECT_ANY_THROW(BuildAnimation(missing));
  EXPECT_FALSE(missing.animation);
}

TEST_F(BuildTest, CancelStopsBetweenFramesAndDropsThePartialAnimation) {
  for (int n = 1; n <= 3; ++n) WritePicture(folder_.FrameFile(n), 16, 16, clRed);
  window_.frames = ListOf(folder_, 3);
  window_.cancel_after_reads = 1;  // pressed while the first frame is made
  try {
    BuildAnimation(window_);
    ADD_FAILURE() << "the build ran to its end";
  } catch (const EAbort& e) {
    EXPECT_STREQ(e.what(), kBuildCancelledText);
  }
  EXPECT_FALSE(window_.animation);
  EXPECT_EQ(window_.option_reads, 1);  // the second frame was not started
  EXPECT_EQ(window_.log, (std::vector<std::string>{"show", "hide"}));
}

TEST_F(BuildTest, FrameTreatmentSizes) {
  WritePicture(folder_.FrameFile(1), 321, 200, clWhite);
  window_.frames = ListOf(folder_, 1);
  struct Case {
    int left, top, right, bottom;
    const char* zoom;
    int width, height;
  };
  const Case cases[] = {
      {0, 0, 0, 0, "100", 321, 200}, {0, 0, 0, 0, "", 321, 200},    {0, 0, 0, 0, " ", 321, 200},
      {0, 0, 0, 0, "50", 160, 100},  {10, 20, 30, 40, "100", 281, 140}, {10, 20, 30, 40, "50", 140, 70},
  };
  for (const Case& c : cases) {
    window_.options = TFrameOptions{};
    window_.options.crop_left = c.left;
    window_.options.crop_top = c.top;
    window_.options.crop_right = c.right;
    window_.options.crop_bottom = c.bottom;
    window_.options.zoom_percent = BuildZoomPercent(c.zoom).value_or(100);  // as a zoom text reads
    window_.options.reference_width = 321;
    window_.options.reference_height = 200;
    BuildAnimation(window_);
    EXPECT_EQ(window_.animation->Width(), c.width) << c.zoom << " " << c.left;
    EXPECT_EQ(window_.animation->Height(), c.height) << c.zoom << " " << c.left;
  }
}

TEST_F(BuildTest, RoundCornersPaintTheCornersWhite) {
  WritePicture(folder_.FrameFile(1), 120, 90, clBlack);
  window_.frames = ListOf(folder_, 1);
  window_.options.round_corners = true;
  window_.options.grayscale = true;
  BuildAnimation(window_);
  const auto shown = ShownAfterEachFrame(DecodeWithGiflib(SavedBytes(*window_.animation)));
  auto grey = [&](int x, int y) { return int(shown[0][size_t(y) * 120 + x][0]); };
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {119, 0}, {0, 89}, {119, 89}, {3, 3}}) {
    EXPECT_GT(grey(x, y), 240) << x << "," << y;
  }
  for (auto [x, y] : std::vector<std::pair<int, int>>{{60, 45}, {60, 0}, {0, 45}, {30, 30}}) {
    EXPECT_LT(grey(x, y), 16) << x << "," << y;
  }
}

TEST_F(BuildTest, SmallerSizeMergesFramesWithoutChangeAndAddsTheirDelays) {
  for (int n = 1; n <= 3; ++n) {
    WritePicture(folder_.FrameFile(n), 32, 24, RGB(30, 90, 160), {{4, 4, 8, 8, clYellow}});
  }
  WritePicture(folder_.FrameFile(4), 32, 24, RGB(30, 90, 160), {{20, 4, 8, 8, clYellow}});
  window_.frames = ListOf(folder_, 4);
  window_.options.smaller_size = true;
  BuildAnimation(window_);
  const GiflibImage gif = DecodeWithGiflib(SavedBytes(*window_.animation));
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(gif.loopCount, 0);
  EXPECT_EQ(gif.frames[0].delay, 75);
  EXPECT_EQ(gif.frames[1].delay, 25);
  EXPECT_EQ(gif.frames[0].width, 32);
  EXPECT_EQ(gif.frames[0].disposal, 1);
}

// The pictures the frame files hold, after decoding: what the GIF should show.
std::vector<std::vector<std::array<uint8_t, 3>>> SourceFrames(const TFrameFolder& folder, int count) {
  std::vector<std::vector<std::array<uint8_t, 3>>> frames;
  for (int n = 1; n <= count; ++n) {
    TBitmap picture;
    ReadFrameFile(folder.FrameFile(n), picture);
    std::vector<std::array<uint8_t, 3>> rgb;
    for (int y = 0; y < picture.Height(); ++y) {
      for (int x = 0; x < picture.Width(); ++x) {
        const TColor c = picture.Pixel(x, y);
        rgb.push_back({GetRValue(c), GetGValue(c), GetBValue(c)});
      }
    }
    frames.push_back(rgb);
  }
  return frames;
}

// Whether Debian's Python has Pillow to read GIFs with.
bool PillowIsThere() { return std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0; }

// What Pillow shows after each frame (it composites frames as a browser does).
std::vector<std::vector<std::array<uint8_t, 3>>> PillowComposites(const std::vector<uint8_t>& bytes,
                                                                  const fs::path& folder) {
  const fs::path gif = folder / "pillow.gif", rgb = folder / "pillow.rgb";
  std::ofstream(gif, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  const std::string script =
      "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nwith open(sys.argv[2], 'wb') as out:\n"
      "    for i in range(im.n_frames):\n        im.seek(i)\n        out.write(im.convert('RGB').tobytes())\n";
  std::ofstream(folder / "pillow.py") << script;
  // Debian's own Python, which python3-pil serves.
  const std::string command = "/usr/bin/python3 '" + (folder / "pillow.py").string() + "' '" + gif.string() + "' '" +
                              rgb.string() + "'";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(rgb, std::ios::binary);
  const std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const GiflibImage image = DecodeWithGiflib(bytes);
  const size_t pixels = size_t(image.width) * size_t(image.height);
  std::vector<std::vector<std::array<uint8_t, 3>>> frames;
  for (size_t at = 0; pixels > 0 && at + 3 * pixels <= raw.size(); at += 3 * pixels) {
    std::vector<std::array<uint8_t, 3>> frame(pixels);
    for (size_t i = 0; i < pixels; ++i)
      for (int k = 0; k < 3; ++k) frame[i][size_t(k)] = uint8_t(raw[at + 3 * i + size_t(k)]);
    frames.push_back(frame);
  }
  return frames;
}

double Psnr(const std::vector<std::array<uint8_t, 3>>& a, const std::vector<std::array<uint8_t, 3>>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int k = 0; k < 3; ++k) sum += (a[i][k] - b[i][k]) * (a[i][k] - b[i][k]);
  const double mse = sum / (3.0 * double(a.size()));
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// A gradient with a block moving over it: the later frames are stored as the
// rectangle the block covers (old and new place), drawn over what is shown, and
// the picture stays as close to the frames as "Best Quality" keeps it.
TEST_F(BuildTest, SmallerSizeStoresTheChangedRectangleAndKeepsThePicture) {
  const int w = 96, h = 64, frames = 4;
  for (int n = 1; n <= frames; ++n) {
    TBitmap picture(w, h, pf24bit);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) picture.SetPixel(x, y, RGB(x * 2, y * 3, 120 + (x + y) / 2));
    for (int y = 20; y < 36; ++y)
      for (int x = 10 * n; x < 10 * n + 16; ++x) picture.SetPixel(x, y, RGB(250, 250, 40));
    WriteFrameFile(picture, folder_.FrameFile(n));
  }
  const auto source = SourceFrames(folder_, frames);
  for (int tolerance : {0, kDefaultTolerance}) {
    FakeBuildWindow best, smaller;
    best.frames = smaller.frames = ListOf(folder_, frames);
    smaller.options.smaller_size = true;
    smaller.options.tolerance = tolerance;
    BuildAnimation(best);
    BuildAnimation(smaller);
    const std::vector<uint8_t> best_bytes = SavedBytes(*best.animation);
    const std::vector<uint8_t> smaller_bytes = SavedBytes(*smaller.animation);
    const GiflibImage best_gif = DecodeWithGiflib(best_bytes);
    const GiflibImage gif = DecodeWithGiflib(smaller_bytes);
    ASSERT_EQ(gif.frames.size(), size_t(frames)) << tolerance;
    const auto shown = ShownAfterEachFrame(gif);
    const auto best_shown = ShownAfterEachFrame(best_gif);
    if (PillowIsThere()) {
      EXPECT_EQ(PillowComposites(smaller_bytes, temp_.path()), shown) << "Pillow shows other pictures";
    } else {
      std::printf("Pillow is not installed: the comparison with what it shows is skipped\n");
    }
    for (int i = 0; i < frames; ++i) {
      EXPECT_EQ(gif.frames[i].disposal, 1);
      EXPECT_GE(Psnr(shown[i], source[i]), Psnr(best_shown[i], source[i]) - 1.5)
          << "frame " << i << " tolerance " << tolerance;
    }
    if (tolerance == 0) continue;  // JPEG noise may reach any pixel at 0
    // Each later frame holds the block's old and new place, nothing more.
    for (int i = 1; i < frames; ++i) {
      const GiflibFrame& f = gif.frames[i];
      // The block moves from x 10i..10i+15 to 10(i+1)..10(i+1)+15 over rows 20..35;
      // JPEG noise may reach the whole 16 x 16 blocks it codes them in, and a
      // pixel beyond through the smoothed colour planes.
      EXPECT_GE(f.left, 10 * i / 16 * 16 - 2) << i;
      EXPECT_LE(f.left + f.width, (10 * (i + 1) + 31) / 16 * 16 + 2) << i;
      EXPECT_GE(f.top, 14) << i;
      EXPECT_LE(f.top + f.height, 50) << i;
      EXPECT_GE(f.transparent, 0) << i;
    }
  }
}

// The colours of a frame reduced whole, as "Best Quality" chooses them.
std::vector<std::array<uint8_t, 3>> FullReduction(const std::string& file) {
  const TReducedFrame reduced = ReduceFramePicture({nullptr, file}, TFrameOptions{});
  const TGIFSubImage& frame = *reduced.frame;
  std::vector<std::array<uint8_t, 3>> rgb;
  for (int64_t i = 0; i < frame.PixelsSize; ++i) {
    const uint8_t* c = frame.LocalColorMap->Entries.get() + 3 * frame.Pixels[size_t(i)];
    rgb.push_back({c[0], c[1], c[2]});
  }
  return rgb;
}

// "Best Quality" stores only what a viewer sees change and loses nothing of
// what each frame's own reduction chose: a picture of few colours comes back
// exact; on a camera-like picture the moving part shows each frame's own
// reduction pixel for pixel, while the part whose source stands still keeps
// the colours first shown instead of taking a new dither pattern every frame.
// A frame that changes nothing lengthens the one before. A still screen beside
// a video keeps its colours while each frame's table follows the video.
TEST_F(BuildTest, BestQualityStoresWhatChangesAndKeepsStillAreasStill) {
  const int w = 96, h = 64;
  // Noise that no palette of 256 colours renders exactly.
  auto grain = [](int x, int y) { return int((uint32_t(x * 7919 + y * 104729) * 2654435761u) >> 28); };
  struct Case {
    const char* what;
    bool camera;
    bool video_beside = false;  // the left half a still screen, the right half a video
  };
  for (const Case c : {Case{"screen", false}, Case{"camera", true}, Case{"screen beside a video", true, true}}) {
    TempFolder temp;
    TFrameFolder folder(temp.path());
    const int files = 5;  // the fourth repeats the third
    for (int n = 1; n <= files; ++n) {
      const int step = n == 4 ? 3 : n;
      TBitmap picture(w, h, pf24bit);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          TColor colour = RGB(30, 90, 160);
          if (c.camera) {
            // The left half stands still; the right half brightens by 12 levels a frame.
            const int lift = x >= w / 2 ? 12 * step : 0;
            colour = RGB(x * 2 + grain(x, y) + lift, y * 3 + grain(y, x), 100 + (x + y) / 2 + lift);
            if (c.video_beside && x < w / 2)  // grey levels a table may lack, still
              colour = (x / 4 + y) % 3 == 0 ? clWhite : RGB(60 + x + y, 60 + x + y, 70 + x + y);
          } else if (x >= 8 * step && x < 8 * step + 12 && y >= 40 && y < 52) {
            colour = clYellow;  // a block moving right under the still left part
          } else if (x < w / 2 && y < 16 && (x / 3 + y) % 4 == 0) {
            colour = clWhite;  // still "text"
          }
          picture.SetPixel(x, y, colour);
        }
      }
      WriteFrameFile(picture, folder.FrameFile(n));
    }
    FakeBuildWindow window;
    window.frames = ListOf(folder, files);
    BuildAnimation(window);
    const GiflibImage gif = DecodeWithGiflib(SavedBytes(*window.animation));
    ASSERT_EQ(gif.frames.size(), 4u) << c.what;
    EXPECT_EQ(gif.frames[2].delay, 50) << c.what;  // the repeated frame
    const auto shown = ShownAfterEachFrame(gif);
    const auto source = SourceFrames(folder, files);
    const int file_of[] = {1, 2, 3, 5};
    for (int i = 0; i < 4; ++i) {
      const GiflibFrame& f = gif.frames[size_t(i)];
      EXPECT_EQ(f.disposal, 1) << c.what;
      if (i > 0) {
        EXPECT_LE(f.width * f.height, w * h / 2) << c.what << " frame " << i;
      }
      if (!c.camera) {
        EXPECT_EQ(shown[size_t(i)], source[size_t(file_of[i] - 1)]) << "screen frame " << i << " is not exact";
        continue;
      }
      const auto chosen = FullReduction(folder.FrameFile(file_of[i]));
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const size_t at = size_t(y) * w + size_t(x);
          if (i == 0 || x >= w / 2) {
            ASSERT_EQ(shown[size_t(i)][at], chosen[at]) << "frame " << i << " at " << x << "," << y;
          } else {
            ASSERT_EQ(shown[size_t(i)][at], shown[0][at]) << "still pixel moved: frame " << i << " at " << x << "," << y;
          }
        }
      }
      EXPECT_GT(Psnr(shown[size_t(i)], source[size_t(file_of[i] - 1)]), 30) << "frame " << i;
    }
  }
}

TEST_F(BuildTest, FramesOfAnotherSizeAreAddedWithoutTransparency) {
  WritePicture(folder_.FrameFile(1), 32, 24, clGray);
  WritePicture(folder_.FrameFile(2), 40, 24, clGray);
  window_.frames = ListOf(folder_, 2);
  window_.options.smaller_size = true;
  BuildAnimation(window_);
  const GiflibImage gif = DecodeWithGiflib(SavedBytes(*window_.animation));
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(gif.frames[1].transparent, -1);
  EXPECT_EQ(gif.frames[1].width, 40);
}

// The frame reduction over views gives what the bitmap road gives: the treated
// picture assigned to a TGIFImage with the build's colour method and dithering.
TEST_F(BuildTest, ReducingOverViewsMatchesTheBitmapRoad) {
  WritePicture(folder_.FrameFile(1), 96, 72, RGB(30, 90, 160),
               {{10, 10, 30, 20, clYellow}, {50, 30, 40, 40, RGB(200, 40, 90)}, {0, 60, 96, 12, clWhite}});
  struct Case {
    int left, top, right, bottom;
    int zoom;
    bool corners, grayscale, floyd;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 100, false, false, true},  {5, 7, 11, 3, 100, false, false, false},
      {0, 0, 0, 0, 50, false, true, true},    {5, 7, 11, 3, 133, true, false, true},
      {5, 7, 11, 3, 100, true, true, false},  {0, 0, 0, 0, 100, true, false, true},
      {-4, 0, 2, 0, 100, false, false, true},  // a negative crop: the long way round
  };
  for (const Case& c : cases) {
    TFrameOptions options;
    options.crop_left = c.left;
    options.crop_top = c.top;
    options.crop_right = c.right;
    options.crop_bottom = c.bottom;
    options.zoom_percent = c.zoom;
    options.round_corners = c.corners;
    options.grayscale = c.grayscale;
    options.floyd_steinberg = c.floyd;
    options.reference_width = 96;
    options.reference_height = 72;

    TBitmap picture;
    ReadFrameFile(folder_.FrameFile(1), picture);
    TreatFrameOnBitmap(picture, options);
    TGIFImage expected;
    expected.ReductionMethod = c.grayscale ? crGray256 : crOptimized;
    expected.DitherMethod = c.floyd ? dtFloydSteinberg : dtNearest;
    expected.Assign(&picture);
    const TGIFSubImage& want = *expected.Frames->Frame(0);

    const std::unique_ptr<TGIFSubImage> got = ReduceFramePicture({nullptr, folder_.FrameFile(1)}, options).frame;
    const std::string name = std::to_string(c.left) + " " + std::to_string(c.zoom) + (c.corners ? " corners" : "");
    ASSERT_EQ(got->ImageWidth(), want.ImageWidth()) << name;
    ASSERT_EQ(got->ImageHeight(), want.ImageHeight()) << name;
    EXPECT_EQ(std::vector<uint8_t>(got->Pixels.get(), got->Pixels.get() + got->PixelsSize),
              std::vector<uint8_t>(want.Pixels.get(), want.Pixels.get() + want.PixelsSize))
        << name;
    ASSERT_EQ(got->LocalColorMap->EntryCount, want.LocalColorMap->EntryCount) << name;
    EXPECT_EQ(std::memcmp(got->LocalColorMap->Entries.get(), want.LocalColorMap->Entries.get(),
                          size_t(3) * want.LocalColorMap->EntryCount),
              0)
        << name;
  }
}

// Streamed to a file frame by frame, the build writes the bytes the window's
// animation saves: with transparent frames, lossy coding, and a later frame
// larger than the first (the header's screen is widened at the end); in "Best
// Quality" the frames coded as the stage makes them are coded as the animation
// codes them.
TEST_F(BuildTest, StreamingWritesWhatTheAnimationSaves) {
  for (int n = 1; n <= 3; ++n) {
    WritePicture(folder_.FrameFile(n), 32, 24, RGB(30, 90, 160),
                 {{4, 4, 8, 8, clYellow}, {n * 6, 2, 3, 3, clWhite}, {n * 6, 18, 3, 3, clWhite}});
  }
  WritePicture(folder_.FrameFile(4), 40, 30, clGray);
  window_.frames = ListOf(folder_, 4);
  window_.options.grayscale = true;
  window_.options.floyd_steinberg = false;
  for (const auto& [smaller_size, lossy] : {std::pair{true, 0}, std::pair{true, 40}, std::pair{false, 0}}) {
    window_.options.smaller_size = smaller_size;
    BuildAnimation(window_);
    window_.animation->LossyLevel = lossy;
    const std::vector<uint8_t> saved = SavedBytes(*window_.animation);

    TMemoryStream stream;
    stream.WriteBuffer("xyz", 3);  // the GIF need not start the stream
    TGifStreamSink sink(stream, nullptr, {cmLZW, lossy});
    FakeBuildWindow streamed;
    streamed.frames = window_.frames;
    streamed.options = window_.options;
    BuildFrames(streamed, sink);
    EXPECT_FALSE(streamed.animation);
    EXPECT_EQ(sink.FrameCount(), 4);
    const auto* data = static_cast<const uint8_t*>(stream.Memory());
    EXPECT_EQ(std::vector<uint8_t>(data + 3, data + stream.Size()), saved) << smaller_size << " " << lossy;
    const GiflibImage gif = DecodeWithGiflib(saved);
    EXPECT_GE(gif.frames[1].transparent, 0);
    EXPECT_EQ(gif.width, 40);
  }
}

// Frames reduced and encoded on workers come out as the sequential build's
// bytes: "Best Quality" and "Smaller Size" frames (the last ones without
// change merged), and lossy coding.
TEST_F(BuildTest, ThreadsParallelBuildWritesTheSequentialBytes) {
  for (int n = 1; n <= 9; ++n) {
    const int k = std::min(n, 6);
    WritePicture(folder_.FrameFile(n), 48, 36, RGB(20 * k, 90, 160), {{k * 4, 10, 9, 9, clYellow}});
  }
  window_.frames = ListOf(folder_, 9, {4});
  window_.frames.order = TFrameOrder::PingPong;
  struct Case {
    bool smaller_size;
    int lossy;
    size_t frames;
  };
  for (const Case& c : {Case{false, 0, 8}, Case{true, 0, 8}, Case{true, 30, 8}}) {
    auto build = [&](int threads) {
      TWorkerPool workers(threads);
      TMemoryStream stream;
      TGifStreamSink sink(stream, threads ? &workers : nullptr, {cmLZW, c.lossy});
      FakeBuildWindow window;
      window.frames = window_.frames;
      window.options.smaller_size = c.smaller_size;
      BuildFrames(window, sink, nullptr, threads ? &workers : nullptr);
      EXPECT_EQ(window.option_reads, 14) << threads;  // asked in animation order, once a frame
      const auto* data = static_cast<const uint8_t*>(stream.Memory());
      return std::vector<uint8_t>(data, data + stream.Size());
    };
    const std::vector<uint8_t> sequential = build(0);
    EXPECT_EQ(DecodeWithGiflib(sequential).frames.size(), c.frames) << c.smaller_size;
    for (int threads : {1, 3}) EXPECT_EQ(build(threads), sequential) << threads << " " << c.lossy;
  }
}

// Frames handed over in memory (as a convert does while it captures) give
// the bytes of the same frames read from their files, whatever the
// treatment; the pictures handed over are only read, never painted on.
TEST_F(BuildTest, ThreadsFramesFromMemoryGiveTheBytesOfTheirFiles) {
  for (int n = 1; n <= 5; ++n) {
    WritePicture(folder_.FrameFile(n), 40, 30, RGB(40 * n, 90, 160), {{n * 5, 8, 9, 9, clYellow}});
  }
  window_.frames = ListOf(folder_, 5);
  struct Case {
    const char* name;
    int crop;
    int zoom;
    bool corners, smaller_size;
    const char* caption;
  };
  const Case cases[] = {
      {"plain", 0, 100, false, false, ""},   {"crop and corners", 3, 100, true, false, ""},
      {"zoom and caption", 0, 75, false, false, "hi"}, {"crop and caption", 4, 100, false, false, "hi"},
      {"corners", 0, 100, true, false, ""},   {"smaller size", 2, 100, false, true, ""},
  };
  for (const Case& c : cases) {
    FakeBuildWindow window;
    window.frames = window_.frames;
    window.options.crop_left = window.options.crop_bottom = c.crop;
    window.options.zoom_percent = c.zoom;
    window.options.round_corners = c.corners;
    window.options.smaller_size = c.smaller_size;
    window.options.caption.text = c.caption;
    window.options.reference_width = 40;
    window.options.reference_height = 30;
    TWorkerPool workers(2);

    TMemoryStream from_files;
    TGifStreamSink file_sink(from_files, &workers);
    BuildFrames(window, file_sink, nullptr, &workers);

    TMemoryStream from_memory;
    TGifStreamSink memory_sink(from_memory, &workers);
    std::vector<std::shared_ptr<TBitmap>> pictures;
    std::vector<std::vector<uint8_t>> before;
    {
      TFrameBuild build(memory_sink, &workers);
      for (int n = 1; n <= 5; ++n) {
        auto picture = std::make_shared<TBitmap>();
        ReadFrameFile(folder_.FrameFile(n), *picture);
        const TPixelView view = picture->View();
        before.emplace_back(view.pixels, view.pixels + view.stride * view.height);
        auto handed = std::make_shared<TBitmap>();
        handed->Assign(picture.get());  // shares the pixels, as a grab does
        pictures.push_back(picture);
        build.Add(TFramePicture{handed, {}}, window.options, 25);
      }
      build.Finish();
    }
    EXPECT_EQ(std::vector<uint8_t>(static_cast<const uint8_t*>(from_memory.Memory()),
                                   static_cast<const uint8_t*>(from_memory.Memory()) + from_memory.Size()),
              std::vector<uint8_t>(static_cast<const uint8_t*>(from_files.Memory()),
                                   static_cast<const uint8_t*>(from_files.Memory()) + from_files.Size()))
        << c.name;
    for (int n = 0; n < 5; ++n) {
      const TPixelView view = pictures[n]->View();
      EXPECT_EQ(std::vector<uint8_t>(view.pixels, view.pixels + view.stride * view.height), before[n]) << c.name;
    }
  }
}

}  // namespace
