#include "assembly/build_pipeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "assembly/build_text.h"
#include "assembly/frame_differ.h"
#include "capture/frame_files.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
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

class FakeBuildWindow : public TBuildWindow {
 public:
  void PumpMessages() override { ++pumps; }
  void Sleep(int) override {}
  bool Cancelled() override { return cancel_at_pump >= 0 && pumps >= cancel_at_pump; }
  void ShowProgress() override { log.push_back("show"); }
  void SetProgress(int percent) override { progress.push_back(percent); }
  void HideProgress() override { log.push_back("hide"); }
  void SetStatusText(const std::string& text) override { status.push_back(text); }
  int32_t Latency() override { return latency; }
  int FrameItemCount() override { return static_cast<int>(captions.size()); }
  std::string FrameItemCaption(int index) override { return captions[index]; }
  TFrameOptions FrameOptions() override {
    ++option_reads;
    return options;
  }
  void ShowAnimation(std::unique_ptr<TGIFImage> image) override { animation = std::move(image); }

  int32_t latency = 250;
  std::vector<std::string> captions;
  TFrameOptions options;
  int pumps = 0, option_reads = 0;
  int cancel_at_pump = -1;  // Cancel is pressed once this many pumps have run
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

// The colours giflib shows after each frame, when every frame is drawn over the
// previous picture (disposal unspecified) and transparent pixels let it through.
std::vector<std::vector<std::array<uint8_t, 3>>> Composites(const GiflibImage& gif) {
  std::vector<std::vector<std::array<uint8_t, 3>>> shown;
  std::vector<std::array<uint8_t, 3>> screen(size_t(gif.width) * gif.height);
  for (const GiflibFrame& f : gif.frames) {
    const auto& colours = f.localColors.empty() ? gif.globalColors : f.localColors;
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x) {
        const uint8_t index = f.pixels[size_t(y) * f.width + x];
        if (index == f.transparent) continue;
        screen[size_t(y + f.top) * gif.width + x + f.left] = colours.at(index);
      }
    }
    shown.push_back(screen);
  }
  return shown;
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
  window_.captions = {"1 (0:00:00.2ms)", "2 (0:00:00.5ms)", "3 (0:00:00.7ms)"};
  for (const auto& [latency, delay] : std::vector<std::pair<int, int>>{{25, 2}, {250, 25}, {5000, 500}}) {
    window_.latency = latency;
    BuildAnimation(window_, folder_);
    ASSERT_TRUE(window_.animation);
    const GiflibImage gif = DecodeWithGiflib(SavedBytes(*window_.animation));
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_EQ(gif.loopCount, 0);
    EXPECT_EQ(gif.width, 40);
    EXPECT_EQ(gif.height, 30);
    for (const GiflibFrame& f : gif.frames) {
      EXPECT_EQ(f.delay, delay);
      EXPECT_EQ(f.localColors.size(), 256u);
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
  window_.captions = {"[X]1 (0:00:00.2ms)", "[X]2 (0:00:00.5ms)", "3 (0:00:00.7ms)", "4 (0:00:01.0ms)"};
  BuildAnimation(window_, folder_);
  const GiflibImage gif = DecodeWithGiflib(SavedBytes(*window_.animation));
  ASSERT_EQ(gif.frames.size(), 2u);
  const auto shown = Composites(gif);
  EXPECT_NEAR(shown[0][0][2], 255, 8);  // "frame3.bmp" is blue
  EXPECT_NEAR(shown[1][0][0], 255, 8);  // "frame4.bmp" is yellow
  EXPECT_NEAR(shown[1][0][1], 255, 8);
  EXPECT_EQ(window_.status, (std::vector<std::string>{"2/4 50%", "3/4 75%", kBuildFinishedText}));
  EXPECT_EQ(window_.progress, (std::vector<int>{50, 75}));
  EXPECT_EQ(window_.option_reads, 2);  // asked anew for every included frame
}

TEST_F(BuildTest, NothingToBuildGivesAnEmptyAnimation) {
  for (const std::vector<std::string>& captions : {std::vector<std::string>{}, std::vector<std::string>{"[X]1"}}) {
    window_.captions = captions;
    window_.animation.reset();
    BuildAnimation(window_, folder_);
    ASSERT_TRUE(window_.animation);
    EXPECT_EQ(window_.animation->Frames->ItemCount(), 0);
    EXPECT_EQ(window_.status.back(), kBuildFinishedText);
  }
}

TEST_F(BuildTest, FailuresDiscardThePartialAnimation) {
  WritePicture(folder_.FrameFile(1), 16, 16, clRed);
  std::ofstream(folder_.FrameFile(2)) << "not a picture";
  struct Case {
    std::vector<std::string> captions;
    std::string zoom;
  };
  const Case cases[] = {
      {{"1", "2"}, "100"},        // a file that is not a JPEG picture
      {{"1", "2", "3"}, "100"},   // (and a missing one after it)
      {{"1"}, "abc"},             // a zoom that is not a whole number
  };
  for (const Case& c : cases) {
    FakeBuildWindow window;
    window.captions = c.captions;
    window.options.zoom_text = c.zoom;
    EXPECT_ANY_THROW(BuildAnimation(window, folder_));
    EXPECT_FALSE(window.animation);
    EXPECT_EQ(window.log.back(), "hide");
  }
  FakeBuildWindow missing;
  missing.captions = {"1", "[X]2", "3"};
  EXPECT_ANY_THROW(BuildAnimation(missing, folder_));
  EXPECT_FALSE(missing.animation);
}

TEST_F(BuildTest, CancelStopsBetweenFramesAndDropsThePartialAnimation) {
  for (int n = 1; n <= 3; ++n) WritePicture(folder_.FrameFile(n), 16, 16, clRed);
  window_.captions = {"1", "2", "3"};
  window_.cancel_at_pump = 4;  // pressed while the first frame is made
  try {
    BuildAnimation(window_, folder_);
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
  window_.captions = {"1"};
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
    window_.options.zoom_text = c.zoom;
    window_.options.reference_width = 321;
    window_.options.reference_height = 200;
    BuildAnimation(window_, folder_);
    EXPECT_EQ(window_.animation->Width(), c.width) << c.zoom << " " << c.left;
    EXPECT_EQ(window_.animation->Height(), c.height) << c.zoom << " " << c.left;
  }
}

TEST_F(BuildTest, RoundCornersPaintTheCornersWhite) {
  WritePicture(folder_.FrameFile(1), 120, 90, clBlack);
  window_.captions = {"1"};
  window_.options.round_corners = true;
  window_.options.grayscale = true;
  BuildAnimation(window_, folder_);
  const auto shown = Composites(DecodeWithGiflib(SavedBytes(*window_.animation)));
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
  window_.captions = {"1", "2", "3", "4"};
  window_.options.smaller_size = true;
  BuildAnimation(window_, folder_);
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
    best.captions = smaller.captions = {"1", "2", "3", "4"};
    smaller.options.smaller_size = true;
    smaller.options.tolerance = tolerance;
    BuildAnimation(best, folder_);
    BuildAnimation(smaller, folder_);
    const std::vector<uint8_t> best_bytes = SavedBytes(*best.animation);
    const std::vector<uint8_t> smaller_bytes = SavedBytes(*smaller.animation);
    const GiflibImage best_gif = DecodeWithGiflib(best_bytes);
    const GiflibImage gif = DecodeWithGiflib(smaller_bytes);
    ASSERT_EQ(gif.frames.size(), size_t(frames)) << tolerance;
    const auto shown = Composites(gif);
    const auto best_shown = Composites(best_gif);
    EXPECT_EQ(PillowComposites(smaller_bytes, temp_.path()), shown) << "Pillow shows other pictures";
    for (int i = 0; i < frames; ++i) {
      EXPECT_EQ(gif.frames[i].disposal, 1);
      EXPECT_GE(Psnr(shown[i], source[i]), Psnr(best_shown[i], source[i]) - 1.5)
          << "frame " << i << " tolerance " << tolerance;
    }
    if (tolerance == 0) continue;  // JPEG noise may reach any pixel at 0
    EXPECT_LT(smaller_bytes.size(), best_bytes.size() * 3 / 4);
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

TEST_F(BuildTest, FramesOfAnotherSizeAreAddedWithoutTransparency) {
  WritePicture(folder_.FrameFile(1), 32, 24, clGray);
  WritePicture(folder_.FrameFile(2), 40, 24, clGray);
  window_.captions = {"1", "2"};
  window_.options.smaller_size = true;
  BuildAnimation(window_, folder_);
  const GiflibImage gif = DecodeWithGiflib(SavedBytes(*window_.animation));
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(gif.frames[1].transparent, -1);
  EXPECT_EQ(gif.frames[1].width, 40);
}

}  // namespace
