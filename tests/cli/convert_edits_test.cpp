// vaglo-cli convert's edits: frame order, speed and the caption.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/gif/giflib_oracle.h"
#include "tests/platform/media/clip_maker.h"

namespace {

using test_clips::TempClip;

// The clip holds 2 * kFps frames, two seconds at this rate.
constexpr int kFps = 25;

class ConvertEditsTest : public ::testing::Test {
 protected:
  // The clip is made once for the whole suite, without sound, and shared by every test.
  static void SetUpTestSuite() {
    test_clips::ClipOptions options;
    options.frames = 2 * kFps;
    options.audio = false;
    clip_ = new TempClip(options);
  }
  static void TearDownTestSuite() {
    delete clip_;
    clip_ = nullptr;
  }

  // Converts 0 .. 1 s at 250 ms (four frames) with `edits`; the decoded GIF.
  GiflibImage Convert(const std::vector<std::string>& edits) {
    const std::string out = temp_ / "out.gif";
    std::vector<std::string> args = {"convert", clip_->path(), "-o", out, "--end", "1"};
    args.insert(args.end(), edits.begin(), edits.end());
    const CliRun run = RunCli(temp_, args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return DecodeWithGiflib(ReadBytes(out));
  }

  // The clip frame number the picture shows after each GIF frame, each drawn
  // over the ones before (transparent pixels let them through).
  static std::vector<int> FrameNumbers(const GiflibImage& gif) {
    std::vector<int> numbers;
    for (const GiflibPicture& picture : ShownAfterEachFrame(gif)) {
      const std::vector<uint8_t> bgr = BgrOf(picture);
      // Reads the number drawn into the clip frame from the composited BGR picture, with a stride
      // of width * 3.
      numbers.push_back(test_clips::ReadFrameNumber(bgr.data(), gif.width * 3, gif.width, gif.height));
    }
    return numbers;
  }

  static TempClip* clip_;
  TempFolder temp_;
};
TempClip* ConvertEditsTest::clip_ = nullptr;

TEST_F(ConvertEditsTest, OrderAndSpeedChangeTheSequenceAndItsDelays) {
  const std::vector<int> forward = FrameNumbers(Convert({}));
  ASSERT_EQ(forward.size(), 4u);
  struct Case {
    std::vector<std::string> edits;
    std::vector<int> order;  // indices into the forward frames
    int delay;
  };
  // Delays are in hundredths of a second: 250 ms is 25, and speed S% divides it by S/100 rounded
  // down, so 200% gives 12 (12.5), 25% gives 100 and 400% gives 6 (6.25); ping-pong goes back
  // without repeating either end, and --exclude 2 drops the second frame, index 1.
  const Case cases[] = {
      {{"--order", "reverse"}, {3, 2, 1, 0}, 25},
      {{"--order", "ping-pong", "--speed", "200"}, {0, 1, 2, 3, 2, 1}, 12},
      {{"--speed", "25", "--exclude", "2"}, {0, 2, 3}, 100},
      {{"--order", "forward", "--speed", "400"}, {0, 1, 2, 3}, 6},
  };
  for (const Case& c : cases) {
    const GiflibImage gif = Convert(c.edits);
    std::vector<int> expected;
    for (int i : c.order) expected.push_back(forward[i]);
    EXPECT_EQ(FrameNumbers(gif), expected) << c.edits[0] << " " << c.edits[1];
    for (const GiflibFrame& f : gif.frames) EXPECT_EQ(f.delay, c.delay) << c.edits[0] << " " << c.edits[1];
    // A loop count of 0 means the GIF repeats forever.
    EXPECT_EQ(gif.loopCount, 0);
  }
}

// Pixels of a frame close to pure red, in its top and bottom quarters.
std::pair<int, int> RedPixels(const GiflibImage& gif, size_t frame = 0) {
  const GiflibFrame& f = gif.frames.at(frame);
  // A frame's own colour table takes precedence over the global one.
  const auto& colours = f.localColors.empty() ? gif.globalColors : f.localColors;
  int top = 0, bottom = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      const auto& c = colours[f.pixels[size_t(y) * f.width + x]];
      // Close to pure red means red at least 200, green and blue at most 60.
      if (c[0] < 200 || c[1] > 60 || c[2] > 60) continue;
      // The two quarters are counted separately; the middle half is not counted.
      if (y < f.height / 4) ++top;
      if (y >= f.height * 3 / 4) ++bottom;
    }
  return {top, bottom};
}

TEST_F(ConvertEditsTest, TheCaptionIsDrawnOnEveryFrameWhereAsked) {
  const auto [plainTop, plainBottom] = RedPixels(Convert({}));
  EXPECT_EQ(plainTop + plainBottom, 0);  // the clip has no red of its own
  const GiflibImage top = Convert({"--caption", "Vaglo", "--caption-size", "18", "--caption-color", "ff0000",
                                   "--caption-position", "top"});
  const auto [topTop, topBottom] = RedPixels(top);
  EXPECT_GT(topTop, 50);
  EXPECT_EQ(topBottom, 0);
  const auto [bottomTop, bottomBottom] = RedPixels(Convert({"--caption", "Vaglo", "--caption-size", "18",
                                                            "--caption-color", "#FF0000"}));
  EXPECT_EQ(bottomTop, 0);
  // Without --caption-position the caption goes to the bottom with as many red pixels as at the
  // top; the colour is accepted with or without # and in either case.
  EXPECT_EQ(bottomBottom, topTop);

  // On the second and third frames only, in a font and outline of its own.
  const GiflibImage stretch = Convert({"--caption", "Vaglo", "--caption-size", "18", "--caption-color", "ff0000",
                                       "--caption-font", "DejaVu Serif", "--caption-outline", "0",
                                       "--caption-first", "2", "--caption-last", "3"});
  // Red pixels of the picture shown after each frame (frames keep what is under them).
  std::vector<int> red;
  for (const GiflibPicture& screen : ShownAfterEachFrame(stretch)) {
    red.push_back(int(std::count_if(screen.begin(), screen.end(),
                                    [](const auto& c) { return c[0] >= 200 && c[1] <= 60 && c[2] <= 60; })));
  }
  ASSERT_EQ(red.size(), 4u);
  // --caption-first 2 and --caption-last 3 count from 1 and include both ends: red shows in
  // pictures 2 and 3, and picture 4 no longer has it.
  EXPECT_EQ(red[0], 0);
  EXPECT_GT(red[1], 50);
  EXPECT_GT(red[2], 50);
  EXPECT_EQ(red[3], 0);
}

TEST_F(ConvertEditsTest, EditValuesOutOfRangeAreBadUsage) {
  // Speeds 24 and 401 fall just outside the 25 and 400 accepted above, caption sizes 7 and 161 are
  // refused, colours need six hex digits, outline 17 is refused while 0 is accepted, and
  // --caption-first 0 is refused.
  const std::vector<std::vector<std::string>> bad = {
      {"--speed", "24"},           {"--speed", "401"},         {"--speed", "fast"},
      {"--order", "backwards"},    {"--caption-size", "7"},    {"--caption-size", "161"},
      {"--caption-position", "middle"}, {"--caption-color", "red"}, {"--caption-color", "#12345"},
      {"--caption"},               {"--caption-outline", "17"}, {"--caption-outline-color", "black"},
      {"--caption-first", "0"},    {"--caption-last", "x"},
  };
  for (const auto& edit : bad) {
    std::vector<std::string> args = {"convert", clip_->path(), "-o", temp_ / "bad.gif"};
    args.insert(args.end(), edit.begin(), edit.end());
    const CliRun run = RunCli(temp_, args);
    // Bad usage exits with 2, and the error names the offending option.
    EXPECT_EQ(run.exitCode, 2) << edit[0];
    EXPECT_NE(run.err.find(edit[0]), std::string::npos) << run.err;
  }
  const CliRun help = RunCli(temp_, {"convert", "--help"});
  // Every edit option appears in convert's help.
  for (const char* option :
       {"--speed", "--order", "--caption", "--caption-size", "--caption-position", "--caption-color",
        "--caption-font", "--caption-outline", "--caption-outline-color", "--caption-first", "--caption-last"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

}  // namespace
