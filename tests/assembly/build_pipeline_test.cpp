#include "assembly/build_pipeline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "assembly/build_text.h"
#include "assembly/frame_reduce.h"
#include "assembly/frame_sink.h"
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
  bool Cancelled() override { return cancel_at_pump >= 0 && pumps >= cancel_at_pump; }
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
  window_.frames = ListOf(folder_, 4, {0, 1});
  BuildAnimation(window_);
  const GiflibImage gif = DecodeWithGiflib(SavedBytes(*window_.animation));
  ASSERT_EQ(gif.frames.size(), 2u);
  const auto shown = Composites(gif);
  EXPECT_NEAR(shown[0][0][2], 255, 8);  // "3.jpg" is blue
  EXPECT_NEAR(shown[1][0][0], 255, 8);  // "4.jpg" is yellow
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
  const auto shown = Composites(gif);
  EXPECT_NEAR(shown[0][0][2], 255, 8);  // "3.jpg" (blue) first
  EXPECT_NEAR(shown[1][0][0], 255, 8);  // then "1.jpg" (red)
  EXPECT_EQ(gif.frames[0].delay, 12);   // 250 ms at twice the speed
  EXPECT_EQ(gif.frames[1].delay, 35);   // its own 700 ms at twice the speed
  EXPECT_EQ(window_.status, (std::vector<std::string>{"0/3 0%", "2/3 66%", kBuildFinishedText}));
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
    std::string zoom;
  };
  const Case cases[] = {
      {2, "100"},    // a file that is not a JPEG picture
      {3, "100"},    // (and a missing one after it)
      {1, "abc"},    // a zoom that is not a whole number
  };
  for (const Case& c : cases) {
    FakeBuildWindow window;
    window.frames = ListOf(folder_, c.count);
    window.options.zoom_text = c.zoom;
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
  window_.cancel_at_pump = 4;  // pressed while the first frame is made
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
    window_.options.zoom_text = c.zoom;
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
  const auto shown = Composites(DecodeWithGiflib(SavedBytes(*window_.animation)));
  auto grey = [&](int x, int y) { return int(shown[0][size_t(y) * 120 + x][0]); };
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {119, 0}, {0, 89}, {119, 89}, {3, 3}}) {
    EXPECT_GT(grey(x, y), 240) << x << "," << y;
  }
  for (auto [x, y] : std::vector<std::pair<int, int>>{{60, 45}, {60, 0}, {0, 45}, {30, 30}}) {
    EXPECT_LT(grey(x, y), 16) << x << "," << y;
  }
}

TEST_F(BuildTest, SmallerSizeWithAStillVideoMakesLaterFramesAllTransparent) {
  for (int n = 1; n <= 3; ++n) {
    WritePicture(folder_.FrameFile(n), 32, 24, RGB(30, 90, 160), {{4, 4, 8, 8, clYellow}});
  }
  window_.frames = ListOf(folder_, 3);
  window_.options.smaller_size = true;
  BuildAnimation(window_);
  const GiflibImage gif = DecodeWithGiflib(SavedBytes(*window_.animation));
  ASSERT_EQ(gif.frames.size(), 3u);
  EXPECT_EQ(gif.frames[0].transparent, -1);
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(gif.frames[i].transparent, 255);
    EXPECT_EQ(gif.frames[i].pixels, std::vector<uint8_t>(32 * 24, 255));
  }
}

// The second frame repeats most of the first, but its palette differs (a new dark colour
// sorts in front of the others). Every pixel must still show the colour the frame has on
// its own, which the "Best Quality" build of the same frames shows.
TEST_F(BuildTest, SmallerSizeKeepsEveryColourWhenThePalettesDiffer) {
  for (bool grayscale : {false, true}) {
    const std::vector<Block> shared = {{0, 0, 32, 32, RGB(200, 40, 40)}, {32, 0, 32, 32, RGB(40, 200, 40)},
                                       {0, 32, 32, 32, RGB(240, 240, 60)}};
    WritePicture(folder_.FrameFile(1), 64, 64, RGB(60, 60, 220), shared);
    std::vector<Block> changed = shared;
    changed.push_back({32, 32, 16, 16, RGB(0, 0, 0)});
    WritePicture(folder_.FrameFile(2), 64, 64, RGB(60, 60, 220), changed);

    FakeBuildWindow best, smaller;
    best.frames = smaller.frames = ListOf(folder_, 2);
    best.options.grayscale = smaller.options.grayscale = grayscale;
    best.options.floyd_steinberg = smaller.options.floyd_steinberg = false;
    smaller.options.smaller_size = true;
    BuildAnimation(best);
    BuildAnimation(smaller);
    const GiflibImage best_gif = DecodeWithGiflib(SavedBytes(*best.animation));
    const GiflibImage smaller_gif = DecodeWithGiflib(SavedBytes(*smaller.animation));
    ASSERT_EQ(smaller_gif.frames.size(), 2u);
    ASSERT_GE(smaller_gif.frames[1].transparent, 0) << "the second frame should repeat the first";
    EXPECT_EQ(Composites(smaller_gif)[1], Composites(best_gif)[1]) << (grayscale ? "grey" : "colour");

    if (!grayscale) {
      // The case is only telling when some repeated colour changed its index.
      const GiflibFrame& a = best_gif.frames[0];
      const GiflibFrame& b = best_gif.frames[1];
      bool moved = false;
      for (size_t i = 0; i < a.pixels.size() && !moved; ++i) {
        moved = a.localColors[a.pixels[i]] == b.localColors[b.pixels[i]] && a.pixels[i] != b.pixels[i];
      }
      EXPECT_TRUE(moved);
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
    const char* zoom;
    bool corners, grayscale, floyd;
  };
  const Case cases[] = {
      {0, 0, 0, 0, "100", false, false, true},  {5, 7, 11, 3, "100", false, false, false},
      {0, 0, 0, 0, "50", false, true, true},    {5, 7, 11, 3, "133", true, false, true},
      {5, 7, 11, 3, "100", true, true, false},  {0, 0, 0, 0, "100", true, false, true},
      {-4, 0, 2, 0, "100", false, false, true},  // a negative crop: the long way round
  };
  for (const Case& c : cases) {
    TFrameOptions options;
    options.crop_left = c.left;
    options.crop_top = c.top;
    options.crop_right = c.right;
    options.crop_bottom = c.bottom;
    options.zoom_text = c.zoom;
    options.round_corners = c.corners;
    options.grayscale = c.grayscale;
    options.floyd_steinberg = c.floyd;
    options.reference_width = 96;
    options.reference_height = 72;

    TBitmap picture;
    ReadFrameFile(folder_.FrameFile(1), picture);
    TreatFrame(picture, options);
    TGIFImage expected;
    expected.ReductionMethod = c.grayscale ? crGray256 : crOptimized;
    expected.DitherMethod = c.floyd ? dtFloydSteinberg : dtNearest;
    expected.Assign(&picture);
    const TGIFSubImage& want = *expected.Frames->Frame(0);

    const std::unique_ptr<TGIFSubImage> got = ReduceFrameFile(folder_.FrameFile(1), options);
    const std::string name = std::to_string(c.left) + " " + c.zoom + (c.corners ? " corners" : "");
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
// animation saves: with transparent frames, and with a later frame larger than
// the first (the header's screen is widened at the end).
TEST_F(BuildTest, StreamingWritesWhatTheAnimationSaves) {
  for (int n = 1; n <= 3; ++n) {
    WritePicture(folder_.FrameFile(n), 32, 24, RGB(30, 90, 160), {{4, 4, 8, 8, clYellow}, {n * 6, 12, 6, 6, clRed}});
  }
  WritePicture(folder_.FrameFile(4), 40, 30, clGray);
  window_.frames = ListOf(folder_, 4);
  window_.options.smaller_size = true;
  window_.options.grayscale = true;
  window_.options.floyd_steinberg = false;
  BuildAnimation(window_);
  const std::vector<uint8_t> saved = SavedBytes(*window_.animation);

  TMemoryStream stream;
  stream.WriteBuffer("xyz", 3);  // the GIF need not start the stream
  TGifStreamSink sink(stream);
  FakeBuildWindow streamed;
  streamed.frames = window_.frames;
  streamed.options = window_.options;
  BuildFrames(streamed, sink);
  EXPECT_FALSE(streamed.animation);
  EXPECT_EQ(sink.FrameCount(), 4);
  const auto* data = static_cast<const uint8_t*>(stream.Memory());
  EXPECT_EQ(std::vector<uint8_t>(data + 3, data + stream.Size()), saved);
  const GiflibImage gif = DecodeWithGiflib(saved);
  EXPECT_GE(gif.frames[1].transparent, 0);
  EXPECT_EQ(gif.width, 40);
}

// Frames reduced and encoded on workers come out as the sequential build's bytes.
TEST_F(BuildTest, ThreadsParallelBuildWritesTheSequentialBytes) {
  for (int n = 1; n <= 9; ++n) {
    WritePicture(folder_.FrameFile(n), 48, 36, RGB(20 * n, 90, 160), {{n * 4, 10, 9, 9, clYellow}});
  }
  window_.frames = ListOf(folder_, 9, {4});
  window_.frames.order = TFrameOrder::PingPong;
  window_.options.smaller_size = true;
  auto build = [this](int threads) {
    TWorkerPool workers(threads);
    TMemoryStream stream;
    TGifStreamSink sink(stream, threads ? &workers : nullptr);
    FakeBuildWindow window;
    window.frames = window_.frames;
    window.options = window_.options;
    BuildFrames(window, sink, nullptr, threads ? &workers : nullptr);
    EXPECT_EQ(window.option_reads, 14) << threads;  // asked in animation order, once a frame
    const auto* data = static_cast<const uint8_t*>(stream.Memory());
    return std::vector<uint8_t>(data, data + stream.Size());
  };
  const std::vector<uint8_t> sequential = build(0);
  EXPECT_EQ(DecodeWithGiflib(sequential).frames.size(), 14u);
  for (int threads : {1, 3}) EXPECT_EQ(build(threads), sequential) << threads;
}

}  // namespace
