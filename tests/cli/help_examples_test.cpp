// The tasks a new user brings to vaglo-cli, done from its --help alone: the
// test runs exactly the example commands the help prints, on a camera clip
// and a screen recording named as the examples name them, and checks that
// each did what its line says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/png/png_codec.h"
#include "tests/cli/cli_run.h"
#include "tests/gif/giflib_oracle.h"
#include "tests/platform/media/clip_maker.h"

namespace {

namespace fs = std::filesystem;

// The lines of the top help's "Examples:" block that are commands.
std::vector<std::string> HelpExamples(const TempFolder& temp) {
  const CliRun help = RunCli(temp, {"--help"});
  std::istringstream lines(help.out);
  std::vector<std::string> examples;
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == "Examples:") inside = true;
    else if (line.empty()) inside = false;
    else if (inside && line.rfind("  vaglo-cli ", 0) == 0) examples.push_back(line.substr(2));
  }
  return examples;
}

// Pixels of two same-sized pictures that differ by more than 64 in some channel, in rows [top, bottom).
int DifferentPixels(const GiflibImage& a, const GiflibImage& b, int top, int bottom) {
  const GiflibFrame& fa = a.frames.at(0);
  const GiflibFrame& fb = b.frames.at(0);
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const auto& ca = fa.localColors.at(fa.pixels[size_t(y) * a.width + x]);
      const auto& cb = fb.localColors.at(fb.pixels[size_t(y) * b.width + x]);
      for (int c = 0; c < 3; ++c) {
        if (std::abs(int(ca[c]) - int(cb[c])) > 64) {
          ++count;
          break;
        }
      }
    }
  }
  return count;
}

int64_t Centiseconds(const GiflibImage& gif) {
  int64_t sum = 0;
  for (const GiflibFrame& f : gif.frames) sum += f.delay;
  return sum;
}

TEST(HelpExamples, TheThreeTasksOfANewUserRunAsTheHelpWritesThem) {
  TempFolder temp;
  test_clips::ClipOptions camera;  // a camera clip: 720x480, 6 s
  camera.width = 720;
  camera.height = 480;
  camera.frames = 150;
  test_clips::MakeClip(temp / "clip.mp4", camera);
  fs::copy_file(std::string(VAGLO_TEST_DATA) + "/media/screen-x11.mkv", temp / "screen.mkv");

  const std::vector<std::string> examples = HelpExamples(temp);
  ASSERT_GE(examples.size(), 3u);
  // Run as typed: vaglo-cli found on the PATH, in the folder of the clips.
  const std::string path = fs::path(VAGLO_CLI).parent_path().string() + ":" + std::getenv("PATH");
  for (const std::string& example : examples) {
    SCOPED_TRACE(example);
    std::ofstream(temp / "example.sh") << example << "\n";
    const std::string command = "cd '" + temp.path() + "' && PATH='" + path +
                                "' sh example.sh >stdout.txt 2>stderr.txt </dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(temp / "stderr.txt");
  }

  // "a GIF 480 pixels wide of the 3 seconds from 0:02 to 0:05, 10 frames a second"
  const GiflibImage wide = DecodeWithGiflib(ReadBytes(temp / "clip.gif"));
  EXPECT_EQ(wide.width, 480);
  EXPECT_EQ(wide.height, 320);
  EXPECT_EQ(wide.frames.size(), 30u);
  EXPECT_EQ(Centiseconds(wide), 300);

  // "a screen recording in the best GIF of at most 1 MB"
  const std::vector<uint8_t> screen = ReadBytes(temp / "screen.gif");
  EXPECT_GT(screen.size(), 0u);
  EXPECT_LE(screen.size(), 1000000u);

  // "the first 5 seconds with a caption on every frame": against the same
  // frame without one, the caption changes the bottom and nothing at the top.
  const GiflibImage hello = DecodeWithGiflib(ReadBytes(temp / "hello.gif"));
  EXPECT_EQ(Centiseconds(hello), 500);
  ASSERT_EQ(RunCli(temp, {"convert", temp / "clip.mp4", "-o", temp / "plain.gif", "--end", "0.25"}).exitCode, 0);
  const GiflibImage plain = DecodeWithGiflib(ReadBytes(temp / "plain.gif"));
  EXPECT_GT(DifferentPixels(hello, plain, 400, 480), 30);
  EXPECT_LT(DifferentPixels(hello, plain, 0, 240), 50);

  // "the frame at 2.5 seconds as a PNG picture"
  TBitmap frame;
  ReadPngFile(temp / "frame.png", frame);
  EXPECT_EQ(frame.Width(), 720);
  EXPECT_EQ(frame.Height(), 480);
}

}  // namespace
