// Runs under an X server of its own (xvfb-run, 24 bits deep): vaglo-cli
// record of a still, known picture gives it back bit-exact, in the GIF and
// in the lossless video.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/gif/giflib_oracle.h"
#include "tests/support/x_picture.h"

namespace {

constexpr int kLeft = 50, kTop = 40, kWidth = 120, kHeight = 90;

// Every frame of `gif` as a viewer shows it, as 3-byte blue, green, red pixels.
std::vector<std::vector<uint8_t>> ShownFrames(const GiflibImage& gif) {
  std::vector<std::vector<uint8_t>> shown;
  for (const GiflibPicture& picture : ShownAfterEachFrame(gif)) shown.push_back(BgrOf(picture));
  return shown;
}

// The frames of a video decoded by FFmpeg's own program, 3-byte blue, green, red.
std::vector<std::vector<uint8_t>> VideoFrames(const std::string& path, int width, int height) {
  const std::string command = "ffmpeg -v error -i '" + path + "' -f rawvideo -pix_fmt bgr24 -";
  FILE* pipe = popen(command.c_str(), "r");
  std::vector<std::vector<uint8_t>> frames;
  std::vector<uint8_t> frame(size_t(width) * height * 3);
  while (pipe != nullptr && std::fread(frame.data(), 1, frame.size(), pipe) == frame.size())
    frames.push_back(frame);
  if (pipe != nullptr) pclose(pipe);
  return frames;
}

TEST(RecordCommand, AStillPictureComesBackBitExactInTheGifAndTheVideo) {
  const std::vector<uint8_t> picture = KnownPicture(kWidth, kHeight);
  const ShownPicture shown(kLeft, kTop, kWidth, kHeight, picture);
  TempFolder temp;
  const std::string region = std::to_string(kLeft) + "," + std::to_string(kTop) + "," +
                             std::to_string(kWidth) + "," + std::to_string(kHeight);

  const CliRun gif_run =
      RunCli(temp, {"record", "--region", region, "--duration", "0.4", "-o", temp / "out.gif"});
  ASSERT_EQ(gif_run.exitCode, 0) << gif_run.err;
  EXPECT_NE(gif_run.err.find("dropped"), std::string::npos) << gif_run.err;  // notes go to stderr
  const GiflibImage gif = DecodeWithGiflib(ReadBytes(temp / "out.gif"));
  ASSERT_EQ(gif.width, kWidth);
  ASSERT_EQ(gif.height, kHeight);
  // Frames identical to the one before are folded into it, so a still
  // picture may come back as a single frame that lasts the whole recording.
  const auto gif_frames = ShownFrames(gif);
  ASSERT_GE(gif_frames.size(), 1u);
  int total_delay = 0;
  for (size_t i = 0; i < gif_frames.size(); ++i) {
    EXPECT_EQ(gif_frames[i], picture) << "GIF frame " << i + 1;
    EXPECT_GT(gif.frames[i].delay, 0) << "GIF frame " << i + 1;
    total_delay += gif.frames[i].delay;
  }
  EXPECT_GE(total_delay, 40);  // hundredths: the 0.4 s recorded

  const CliRun video_run = RunCli(temp, {"record", "--window", std::to_string(shown.Window()),
                                         "--duration", "0.4", "--pointer", "-o", temp / "out.mkv"});
  ASSERT_EQ(video_run.exitCode, 0) << video_run.err;
  const auto video_frames = VideoFrames(temp / "out.mkv", kWidth, kHeight);
  ASSERT_GE(video_frames.size(), 2u);
  for (size_t i = 0; i < video_frames.size(); ++i)
    EXPECT_EQ(video_frames[i], picture) << "video frame " << i + 1;
}

TEST(RecordCommand, WhatToRecordMustBeSaidOnceAndRight) {
  TempFolder temp;
  const std::string out = temp / "out.gif";
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"record", "--duration", "1", "-o", out}, "needs --screen, --region"},
      {{"record", "--screen", "-o", out}, "needs --duration"},
      {{"record", "--screen", "--duration", "1"}, "needs -o"},
      {{"record", "--screen", "--region", "0,0,10,10", "--duration", "1", "-o", out}, "choose one"},
      {{"record", "--region", "0,0,10", "--duration", "1", "-o", out}, "--region"},
      {{"record", "--region", "0,0,0,10", "--duration", "1", "-o", out}, "--region"},
      {{"record", "--window", "nothing", "--duration", "1", "-o", out}, "--window"},
      {{"record", "--screen", "--duration", "0", "-o", out}, "--duration"},
      {{"record", "--screen", "--duration", "1", "--fps", "61", "-o", out}, "--fps"},
      {{"record", "--screen", "--duration", "1", "--zoom", "1000", "-o", out}, "--zoom"},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(temp, c.args);
    EXPECT_EQ(run.exitCode, 2) << c.says << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  // An area off the screen is the user's error, and nothing is written.
  const CliRun off =
      RunCli(temp, {"record", "--region", "2000,2000,10,10", "--duration", "1", "-o", out});
  EXPECT_EQ(off.exitCode, 1) << off.err;
  EXPECT_NE(off.err.find("cannot record the region"), std::string::npos) << off.err;
  EXPECT_FALSE(std::ifstream(out).good());
}

}  // namespace
