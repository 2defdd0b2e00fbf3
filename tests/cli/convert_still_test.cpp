// vaglo-cli convert and still, run as a program on clips made by the tests.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "capture/frame_files.h"
#include "capture/media_capture_graph.h"
#include "capture/sequence_capture.h"
#include "platform/bitmap.h"
#include "platform/media/media_graph.h"
#include "tests/cli/cli_run.h"
#include "tests/gif/giflib_oracle.h"
#include "tests/platform/media/clip_maker.h"

namespace {

namespace fs = std::filesystem;
using test_clips::ClipContainer;
using test_clips::ClipOptions;
using test_clips::TempClip;

// The short clip runs at 25 frames per second for 150 frames, so 6 s long. The range tests rely on
// that length: for example, --start 5 leaves one second of video.
constexpr int kFps = 25;
constexpr int kFrames = 150;  // 6 s
// Size of the short clip. Psnr reads decoded pictures as rows of exactly kWidth pixels, and
// FrameNumberOfPicture is given these sizes too.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
// Measured: the worst of the 16 frames of the default build is 39.3 dB from the video's
// frame at its time (black and white blocks; only their blurred edges lose colours).
constexpr double kPsnrFloor = 36.0;

using Picture = GiflibPicture;

// Compares a decoded GIF picture (RGB per pixel, rows kWidth wide) with a BGR bitmap of the same
// size. It sums squared differences over every sample and turns the mean into decibels. For
// example, a mean squared error of 1 gives 10 * log10(65025), about 48.1 dB.
double Psnr(const Picture& a, const TBitmap& bgr) {
  double squared = 0;
  for (int y = 0; y < kHeight; ++y) {
    const auto* row = static_cast<const uint8_t*>(bgr.ScanLine(y));
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < 3; ++c) {
        // The bitmap stores blue, green, red, so RGB channel c sits at byte 2 - c of its pixel:
        // red (c = 0) is read from byte 2.
        const double d = double(a[size_t(y) * kWidth + x][c]) - row[x * 3 + 2 - c];
        squared += d * d;
      }
    }
  }
  // Divided by all samples: 160 * 120 * 3 = 57600.
  const double mse = squared / (double(kWidth) * kHeight * 3);
  // Identical pictures have a mean of 0, where the log would be infinite, so they report a fixed
  // 99 dB. Psnr's callers also use 99 as their starting worst value.
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Repacks an RGB picture into a tight BGR buffer with a row stride of width * 3 and no padding.
// test_clips::ReadFrameNumber then reads the number the clip maker put into the frame.
int FrameNumberOfPicture(const Picture& p, int width, int height) {
  std::vector<uint8_t> bgr(size_t(width) * height * 3);
  for (size_t i = 0; i < p.size(); ++i) {
    bgr[i * 3] = p[i][2];
    bgr[i * 3 + 1] = p[i][1];
    bgr[i * 3 + 2] = p[i][0];
  }
  return test_clips::ReadFrameNumber(bgr.data(), width * 3, width, height);
}

// Builds two clips once for the whole suite, shared by every test through the static pointers.
// Each test gets its own temp_ folder, which also serves as the working folder of the CLI runs.
class CliTest : public ::testing::Test {
 protected:
  // The first clip is the 160 x 120 MPEG-PS one most tests use. The second is an MP4 of 64 x 48 at
  // 4 fps for 56 frames, so 14 s. At --latency 25 it would need 14000 / 25 = 560 frames, which is
  // over the 500-frame limit that BadInputGivesOneLineAndExitCode1 expects convert to refuse.
  static void SetUpTestSuite() {
    ClipOptions options;
    options.container = ClipContainer::MpegPs;
    options.width = kWidth;
    options.height = kHeight;
    options.fps = kFps;
    options.frames = kFrames;
    clip_ = new TempClip(options);
    // Reuses the same options, changing only the container, size, rate and count; everything else
    // matches the first clip.
    options.container = ClipContainer::Mp4;  // 14 s: longer than 500 frames of 25 ms
    options.width = 64;
    options.height = 48;
    options.fps = 4;
    options.frames = 56;
    long_clip_ = new TempClip(options);
  }
  // Frees both clips after the last test of the suite and clears the pointers, so no test can
  // reach a deleted clip.
  static void TearDownTestSuite() {
    delete clip_;
    clip_ = nullptr;
    delete long_clip_;
    long_clip_ = nullptr;
  }

  // The clip's frame at `ms`, grabbed through the media graph.
  static void GrabFrame(int ms, TBitmap& frame) {
    // Grabs a reference frame through the program's own media graph rather than through the CLI,
    // so PSNR compares the GIF with what the graph decodes at that time.
    TMediaGraph graph;
    graph.Activate();
    graph.RenderFile(clip_->path());
    TMediaCaptureGraph capture(graph);
    capture.Pause();
    // Seek takes 100-ns units: 1000 ms becomes 10,000,000. The product is formed in 64 bits.
    capture.Seek(int64_t{ms} * 10000);
    // The paused graph must finish the seek and deliver its sample before CopyLastSample. ASSERT
    // fails the test if no sample came within the 10 s.
    graph.WaitUntilIdle(std::chrono::seconds(10));
    ASSERT_TRUE(capture.CopyLastSample(frame));
  }

  // Set in SetUpTestSuite and valid only between it and TearDownTestSuite.
  static TempClip* clip_;
  static TempClip* long_clip_;
  // Per-test folder; the tests build paths in it with operator/.
  TempFolder temp_;
};
// Out-of-class definitions of the static clip pointers, null until the suite starts.
TempClip* CliTest::clip_ = nullptr;
TempClip* CliTest::long_clip_ = nullptr;

// A range of 1 to 5 s at 250 ms per frame gives (5000 - 1000) / 250 = 16 frames, at 1000, 1250,
// ..., 4750 ms.
TEST_F(CliTest, ConvertWritesTheRangeAsAnAnimatedGif) {
  const std::string out = temp_ / "out.gif";
  const CliRun run = RunCli(temp_, {"convert", clip_->path(), "--start", "1", "--end", "5",
                                    "--latency", "250", "-o", out});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<uint8_t> bytes = ReadBytes(out);
  ASSERT_GE(bytes.size(), 6u);
  // The first six bytes of the file must be the GIF89a signature.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");

  const GiflibImage gif = DecodeWithGiflib(bytes);
  ASSERT_EQ(gif.frames.size(), 16u);
  EXPECT_EQ(gif.width, kWidth);
  EXPECT_EQ(gif.height, kHeight);
  // The tests expect a loop count of 0.
  EXPECT_EQ(gif.loopCount, 0);
  const std::vector<Picture> shown = ShownAfterEachFrame(gif);
  double worst = 99;
  for (int i = 0; i < 16; ++i) {
    const GiflibFrame& f = gif.frames[i];
    // GIF delays are in hundredths of a second, so 250 ms is stored as 25.
    EXPECT_EQ(f.delay, 25);
    // The first frame is whole; each later one holds what changed on it.
    if (i == 0) {
      // Only the first frame is checked to cover the full screen width; later frames may be
      // smaller rectangles.
      EXPECT_EQ(f.width, kWidth);
    }
    // Every frame, however small, stays inside the 160-pixel screen.
    EXPECT_LE(f.left + f.width, kWidth);
    // Time of frame i in the video: frame 3 is at 1000 + 3 * 250 = 1750 ms.
    const int ms = 1000 + i * 250;
    // The number drawn into the shown picture must be the clip frame that FrameAtMs picks for that
    // time. This proves each GIF frame is the right video frame, not just a similar one.
    EXPECT_EQ(FrameNumberOfPicture(shown[i], kWidth, kHeight), test_clips::FrameAtMs(ms, kFps, kFrames)) << i;
    TBitmap reference;
    GrabFrame(ms, reference);
    // Keeps the lowest PSNR of all 16 frames, which is what must clear kPsnrFloor.
    worst = std::min(worst, Psnr(shown[i], reference));
  }
  EXPECT_GE(worst, kPsnrFloor);
  // Stores the worst value as a property in the gtest report, and also prints it for a person
  // reading the log.
  RecordProperty("worst_psnr_db", std::to_string(worst));
  std::printf("worst PSNR of the 16 frames: %.2f dB\n", worst);

  // FFmpeg reads it too.
  if (std::system("command -v ffprobe >/dev/null 2>&1") == 0) {
    const std::string probe = "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
                              "-of csv=p=0 '" + out + "' >'" + temp_ / "probe.txt" + "' 2>&1";
    ASSERT_EQ(std::system(probe.c_str()), 0) << ReadText(temp_ / "probe.txt");
    EXPECT_EQ(std::stoi(ReadText(temp_ / "probe.txt")), 16);
  }
  // Nothing but the GIF is left beside it (the frames went to a private folder).
  for (const auto& entry : fs::directory_iterator(temp_.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "out.gif" || name.ends_with(".txt")) << name;
  }
}

// Whether the inotify watch saw an entry of ours created ("vaglo-..."). Other
// runtimes use the temporary folder too (ThreadSanitizer maps a file there).
bool CreatedOurs(int watch) {
  // The descriptor is non-blocking, so with no events read returns -1 and the loop never runs. The
  // buffer is aligned so that event headers can be read in place.
  alignas(inotify_event) char events[8192];
  const ssize_t length = ::read(watch, events, sizeof events);
  for (ssize_t at = 0; at < length;) {
    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
    // A non-zero len means a name follows the header. Only names starting with "vaglo-" count, so
    // files that other runtimes create there are ignored.
    if (event->len > 0 && std::string_view(event->name).starts_with("vaglo-")) return true;
    // Events vary in length: each is a fixed header plus len bytes of name, padding included.
    at += ssize_t(sizeof(inotify_event) + event->len);
  }
  return false;
}

// A convert that shows each frame once, in capture order, keeps its frames in
// memory: nothing is created in the temporary folder while it runs. An order
// that shows frames again writes them there (which shows the watch sees it).
TEST_F(CliTest, ConvertForwardWritesNoFrameFiles) {
  // This folder becomes TMPDIR for the runs, so anything they create in their temporary folder
  // shows up under the watch.
  const std::string watched = temp_ / "tmp";
  fs::create_directory(watched);
  struct Case {
    std::vector<std::string> options;
    bool writes;
  };
  // The first two cases read each frame once, in order; the second also adds --smaller-size,
  // --zoom, --round-corners and --caption. The reverse case must show frames again, so it has to
  // write them out. Its expected event proves the watch works.
  const Case cases[] = {
      {{}, false},
      {{"--smaller-size", "--zoom", "50", "--round-corners", "--caption", "hi"}, false},
      {{"--order", "reverse"}, true},
  };
  // The old value is saved so that it can be restored after the loop; an unset TMPDIR is restored
  // as unset.
  const char* saved = std::getenv("TMPDIR");
  const std::string saved_tmpdir = saved ? saved : "";
  ::setenv("TMPDIR", watched.c_str(), 1);
  for (const Case& c : cases) {
    // A fresh watch for each case, so creations from an earlier case are not counted again.
    const int watch = ::inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, watched.c_str(), IN_CREATE), 0);
    std::vector<std::string> args = {"convert", clip_->path(), "--start", "1", "--end", "3", "-o", temp_ / "out.gif"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliRun run = RunCli(temp_, args);
    // Read only after the run has ended: the events wait in the queue until then.
    const bool created = CreatedOurs(watch);
    ::close(watch);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(created, c.writes) << c.options.size();
    // Even the reverse case, which did create a folder, must have removed it by the time it exits.
    EXPECT_TRUE(fs::is_empty(watched));  // a private frame folder goes with the run
  }
  if (saved) {
    ::setenv("TMPDIR", saved_tmpdir.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

// Cropping 10 pixels from each side and zooming by 50 % gives (160 - 20) / 2 = 70 by (120 - 20) /
// 2 = 50. Two runs share all these options and differ only in how the frames are stored.
TEST_F(CliTest, ConvertWithEveryOptionOfTheWindow) {
  const std::string out = temp_ / "small.gif";
  const std::string plain = temp_ / "plain.gif";
  const std::vector<std::string> common = {"--start", "1", "--end", "5", "--grayscale", "--dither", "nearest",
                                           "--crop", "10,10,10,10", "--zoom", "50", "--round-corners"};
  // Tolerance 0 over one grey table and no dithering: every pixel left alone shows
  // exactly the grey its own frame would have.
  std::vector<std::string> smaller = {"convert", clip_->path(), "-o", out, "--tolerance", "0", "--frames-dir",
                                      temp_ / "frames"};
  smaller.insert(smaller.end(), common.begin(), common.end());
  std::vector<std::string> best = {"convert", clip_->path(), "-o", plain};
  best.insert(best.end(), common.begin(), common.end());
  // On failure the message shows stderr.txt from temp_, because the CliRun result is not kept
  // here.
  ASSERT_EQ(RunCli(temp_, smaller).exitCode, 0) << ReadText(temp_ / "stderr.txt");
  ASSERT_EQ(RunCli(temp_, best).exitCode, 0) << ReadText(temp_ / "stderr.txt");

  const GiflibImage gif = DecodeWithGiflib(ReadBytes(out));
  ASSERT_EQ(gif.frames.size(), 16u);
  EXPECT_EQ(gif.width, (kWidth - 20) / 2);
  EXPECT_EQ(gif.height, (kHeight - 20) / 2);
  int transparent_frames = 0;
  for (const GiflibFrame& f : gif.frames) {
    // Each frame brings its own colour table of at most 256 entries.
    EXPECT_LE(f.localColors.size(), 256u);
    // With --grayscale, every entry of every table must have equal red, green and blue.
    for (const auto& c : f.localColors) EXPECT_TRUE(c[0] == c[1] && c[1] == c[2]);  // grey
    // Counts the frames that use a transparent index; at least one must, because --smaller-size
    // leaves unchanged pixels transparent.
    transparent_frames += f.transparent >= 0;
  }
  // The first frame has nothing beneath it, so it must not use transparency.
  EXPECT_EQ(gif.frames[0].transparent, -1);
  EXPECT_GT(transparent_frames, 0);
  // Changed rectangles and transparency change the file, never the picture.
  const std::vector<Picture> shown = ShownAfterEachFrame(gif);
  // Frame after frame, the smaller run must show exactly the pictures of the plain run; only the
  // stored bytes may differ.
  EXPECT_EQ(shown, ShownAfterEachFrame(DecodeWithGiflib(ReadBytes(plain))));
  // The top-left pixel lies in the corner that --round-corners cuts away, and it must be nearly
  // white (red above 240).
  for (const Picture& p : shown) EXPECT_GT(p[0][0], 240);  // the rounded-off corner is white
  // --frames-dir keeps the frame files.
  for (int n = 1; n <= 16; ++n) EXPECT_TRUE(fs::exists(temp_ / ("frames/frame" + std::to_string(n) + ".bmp"))) << n;
}

// Each way to a smaller file, against the same range in "Best Quality".
TEST_F(CliTest, ConvertSmallerLossyAndMaxSize) {
  // Runs convert on the 1 to 3 s range with extra options. A failure is reported under the
  // output's name, and the run is returned so that stderr can be checked.
  auto convert = [&](const std::string& name, std::vector<std::string> extra) {
    std::vector<std::string> args = {"convert", clip_->path(), "--start", "1", "--end", "3", "-o", temp_ / name};
    args.insert(args.end(), extra.begin(), extra.end());
    CliRun run = RunCli(temp_, args);
    EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err;
    return run;
  };
  convert("best.gif", {});
  convert("smaller.gif", {"--smaller-size"});
  // Lossy coding at level 24.
  convert("lossy.gif", {"--lossy", "24"});
  const size_t best = ReadBytes(temp_ / "best.gif").size();
  const size_t smaller = ReadBytes(temp_ / "smaller.gif").size();
  // Storing only changed rectangles has to pay off on this clip.
  EXPECT_LT(smaller, best);
  // Best Quality already stores changed rectangles with the LZW strings chosen
  // for them; lossy coding over those picks its own strings and, on a clip
  // this short, may come out a few percent either side.
  EXPECT_LE(ReadBytes(temp_ / "lossy.gif").size(), best * 21 / 20);
  // The last shown frame of each file is compared with the video at its time. With 8 frames that
  // is 1000 + 250 * 7 = 2750 ms, using the default 250 ms spacing that
  // ConvertWithEveryOptionOfTheWindow also relies on. These modes may lose detail, so the floor is
  // 6 dB lower, 30 dB.
  for (const char* name : {"smaller.gif", "lossy.gif"}) {
    const std::vector<Picture> shown = ShownAfterEachFrame(DecodeWithGiflib(ReadBytes(temp_ / name)));
    ASSERT_FALSE(shown.empty());
    TBitmap reference;
    GrabFrame(1000 + 250 * int(shown.size() - 1), reference);
    EXPECT_GE(Psnr(shown.back(), reference), kPsnrFloor - 6) << name;
  }

  // Two thirds of the smaller file: if smaller is 30000 bytes, the limit is 20000. --max-size then
  // has to search beyond what --smaller-size alone gives.
  const size_t limit = smaller * 2 / 3;
  const CliRun fit = convert("fit.gif", {"--max-size", std::to_string(limit)});
  EXPECT_LE(ReadBytes(temp_ / "fit.gif").size(), limit);
  // The chosen tolerance is reported on stderr, and stdout stays empty.
  EXPECT_NE(fit.err.find(": chose tolerance"), std::string::npos) << fit.err;
  EXPECT_EQ(fit.out, "") << "notes go to stderr";
  // A size nothing reaches is refused, and no file is left.
  std::vector<std::string> tiny = {"convert", clip_->path(), "--start", "1", "--end", "3",
                                   "-o", temp_ / "tiny.gif", "--max-size", "100"};
  // 100 bytes cannot be reached by any setting, so the run must fail, name the option and leave no
  // file.
  const CliRun refused = RunCli(temp_, tiny);
  EXPECT_EQ(refused.exitCode, 1) << refused.err;
  EXPECT_NE(refused.err.find("--max-size"), std::string::npos) << refused.err;
  EXPECT_FALSE(fs::exists(temp_ / "tiny.gif"));
}

// --pick 2 picks the frame two after the one shown at 2.0 s, so its drawn number is
// FrameAtMs(2000) + 2.
TEST_F(CliTest, StillSavesThePickedOfFiveSuccessiveFrames) {
  const std::string out = temp_ / "still.jpg";
  const CliRun run =
      RunCli(temp_, {"still", clip_->path(), "--at", "2.0", "--pick", "2", "-o", out});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  TBitmap picture;
  // Loads the saved JPEG into a bitmap; the full width is checked before its number is read.
  ReadFrameFile(out, picture);
  ASSERT_EQ(picture.Width(), kWidth);
  // This bitmap gives its own row stride (RowBytes), unlike the packed buffer of
  // FrameNumberOfPicture.
  EXPECT_EQ(test_clips::ReadFrameNumber(static_cast<const uint8_t*>(picture.ScanLine(0)),
                                        static_cast<int>(picture.RowBytes()), kWidth, kHeight),
            test_clips::FrameAtMs(2000, kFps, kFrames) + 2);
}

// Each failing case must exit with 1 and write exactly one line to stderr. It must also leave no
// output and no temporary .partial file in the folder.
TEST_F(CliTest, BadInputGivesOneLineAndExitCode1) {
  // A text file with a video's extension, so the input opens but cannot be decoded.
  std::ofstream(temp_ / "text.mpg") << "this is not a video";
  const std::string out = temp_ / "out.gif";
  struct Case {
    const char* what;
    std::vector<std::string> args;
  };
  // The 500-frame case uses the 14 s long clip at 25 ms, which needs 560 frames. "no frame in the
  // range" is a 100 ms range.
  const Case cases[] = {
      {"missing file", {"convert", temp_ / "missing.mpg", "-o", out}},
      {"not a video", {"convert", temp_ / "text.mpg", "-o", out}},
      {"end before start", {"convert", clip_->path(), "--start", "4", "--end", "2", "-o", out}},
      {"more than 500 frames", {"convert", long_clip_->path(), "--latency", "25", "-o", out}},
      {"no frame in the range", {"convert", clip_->path(), "--start", "1", "--end", "1.1", "-o", out}},
      {"unwritable output", {"convert", clip_->path(), "-o", temp_ / "no/such/folder/out.gif"}},
      {"still past the end", {"still", clip_->path(), "--at", "60", "-o", temp_ / "out.jpg"}},
      {"still of a missing file", {"still", temp_ / "missing.mpg", "--at", "1", "-o", temp_ / "out.jpg"}},
      {"still into a missing folder", {"still", clip_->path(), "--at", "1", "-o", temp_ / "no/out.jpg"}},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(temp_, c.args);
    EXPECT_EQ(run.exitCode, 1) << c.what << ": " << run.err;
    // Exactly one newline in stderr: one line, with no trace or extra notes.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what << ": " << run.err;
    EXPECT_FALSE(fs::exists(out)) << c.what;
    EXPECT_FALSE(fs::exists(temp_ / "out.jpg")) << c.what;
    for (const auto& entry : fs::directory_iterator(temp_.path())) {
      // The runs' unfinished files carry ".partial" in their names, so any such file left is a
      // leftover.
      EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos) << c.what;
    }
  }
  // The message shows both times as h:mm:ss.d, so 4 s reads 0:00:04.0.
  EXPECT_NE(RunCli(temp_, {"convert", clip_->path(), "--start", "4", "--end", "2", "-o", out})
                .err.find("--start 0:00:04.0 is not before --end 0:00:02.0"),
            std::string::npos);
  // Leaving out -o is a usage error, which gets exit code 2 rather than 1.
  EXPECT_EQ(RunCli(temp_, {"convert", clip_->path()}).exitCode, 2);  // no -o: bad usage
  // A range too short for one frame says so, and names no option that was not given.
  const CliRun short_range = RunCli(temp_, {"convert", clip_->path(), "--start", "1", "--end", "1.1", "-o", out});
  EXPECT_NE(short_range.err.find("no frame to capture"), std::string::npos) << short_range.err;
  EXPECT_EQ(short_range.err.find("--exclude"), std::string::npos) << short_range.err;
}

// Each bad value must exit with 2, write a single line and name the option at fault. Examples:
// latency 10 is too low and 5001 too high, and --exclude 0 is refused while --exclude 1 is
// accepted elsewhere.
TEST_F(CliTest, ValuesOptionsCannotTakeAreBadUsage) {
  const std::string out = temp_ / "out.gif";
  const std::vector<std::vector<std::string>> cases = {
      {"--latency", "10"}, {"--latency", "5001"}, {"--latency", "fast"}, {"--zoom", "4"},
      {"--crop", "1,2,3"}, {"--dither", "stucki"}, {"--exclude", "0"},  {"--start", "1:2"},
      {"--end", "soon"}, {"--tolerance", "256"}, {"--lossy", "-1"}, {"--max-size", "0"},
      {"--max-size", "2X"},
  };
  for (const auto& option : cases) {
    std::vector<std::string> args = {"convert", clip_->path(), "-o", out};
    args.insert(args.end(), option.begin(), option.end());
    const CliRun run = RunCli(temp_, args);
    EXPECT_EQ(run.exitCode, 2) << option[0] << " " << option[1] << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(option[0]), std::string::npos) << run.err;
  }
  // still's --pick is accepted at 2 elsewhere; 5 and -1 must both be usage errors.
  for (const char* pick : {"5", "-1"}) {
    EXPECT_EQ(RunCli(temp_, {"still", clip_->path(), "--at", "1", "--pick", pick, "-o", temp_ / "s.jpg"}).exitCode, 2);
  }
  // None of the refused runs may have written the GIF.
  EXPECT_FALSE(fs::exists(out));
}

// The output may not be the input, a link to it, a folder or a FIFO. This holds for both convert
// and still, and each refusal gives its reason.
TEST_F(CliTest, ConvertNeverReplacesItsVideoOrWhatIsNoPlainFile) {
  const std::string video = temp_ / "video.mpg";
  fs::copy_file(clip_->path(), video);
  const std::vector<uint8_t> original = ReadBytes(video);
  // A relative link in the same folder, so link.gif resolves to video.mpg, the input.
  fs::create_symlink("video.mpg", temp_ / "link.gif");
  fs::create_directory(temp_ / "folder.gif");
  // A FIFO as output: opening it to write would wait for a reader, so the refusal has to come
  // before that.
  ASSERT_EQ(::mkfifo((temp_ / "fifo.gif").c_str(), 0600), 0);
  struct Case {
    std::string output, why;
  };
  const Case cases[] = {
      {video, "is the input"},
      {temp_ / "link.gif", "is the input"},
      {temp_ / "folder.gif", "is a folder"},
      {temp_ / "fifo.gif", "is not a regular file"},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(temp_, {"convert", video, "--start", "1", "--end", "2", "-o", c.output});
    EXPECT_EQ(run.exitCode, 1) << c.output;
    EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
    const CliRun still = RunCli(temp_, {"still", video, "--at", "1", "-o", c.output});
    EXPECT_EQ(still.exitCode, 1) << c.output;
    EXPECT_NE(still.err.find(c.why), std::string::npos) << still.err;
  }
  // The input must be byte for byte what it was, after all eight refused runs.
  EXPECT_EQ(ReadBytes(video), original);
  // The FIFO and the folder must still be there, unchanged.
  EXPECT_TRUE(fs::is_fifo(temp_ / "fifo.gif"));
  EXPECT_TRUE(fs::is_empty(temp_ / "folder.gif"));
}

// Starts at 5 s of the 6 s clip with 250 ms frames. Once with --end 100 and once with no end, and
// both must give the same number of frames.
TEST_F(CliTest, TheRangeEndsAtTheEndOfTheVideo) {
  // An end far past the video's gives the frames of no end at all, not copies of the last frame.
  std::vector<GiflibImage> gifs;
  for (const std::vector<std::string>& end : {std::vector<std::string>{"--end", "100"}, std::vector<std::string>{}}) {
    std::vector<std::string> args = {"convert", clip_->path(), "--start", "5", "--latency", "250", "-o", temp_ / "out.gif"};
    args.insert(args.end(), end.begin(), end.end());
    const CliRun run = RunCli(temp_, args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    gifs.push_back(DecodeWithGiflib(ReadBytes(temp_ / "out.gif")));
  }
  // Frames at 5.0, 5.25, 5.5 and 5.75 s: three or four, depending on where the video really ends.
  EXPECT_LE(gifs[0].frames.size(), 4u);  // at most 5.0 .. 5.75 s of a 6 s clip
  EXPECT_GE(gifs[0].frames.size(), 3u);
  EXPECT_EQ(gifs[0].frames.size(), gifs[1].frames.size());
}

// The range 1 to 2 s gives four frames, at 1000, 1250, 1500 and 1750 ms. Excluding 1, then 3 and
// 4, leaves only frame 2, at 1250 ms.
TEST_F(CliTest, RepeatedExcludesAddUp) {
  const std::string out = temp_ / "out.gif";
  const CliRun run = RunCli(temp_, {"convert", clip_->path(), "--start", "1", "--end", "2", "--exclude", "1",
                                    "--exclude", "3,4", "-o", out});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const GiflibImage gif = DecodeWithGiflib(ReadBytes(out));
  ASSERT_EQ(gif.frames.size(), 1u);
  EXPECT_EQ(FrameNumberOfPicture(ShownAfterEachFrame(gif)[0], kWidth, kHeight), test_clips::FrameAtMs(1250, kFps, kFrames));
}

// The test holds an exclusive flock on the frames folder. LOCK_NB makes the test fail at once
// rather than wait if the lock cannot be had.
TEST_F(CliTest, AFramesFolderInUseIsRefused) {
  const std::string folder = temp_ / "frames";
  fs::create_directory(folder);
  const int held = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  // Both convert and still must refuse the locked folder with "in use" and put nothing into it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"convert", clip_->path(), "--end", "1", "--frames-dir", folder, "-o", temp_ / "o.gif"},
        std::vector<std::string>{"still", clip_->path(), "--at", "1", "--frames-dir", folder, "-o", temp_ / "o.jpg"}}) {
    const CliRun run = RunCli(temp_, args);
    EXPECT_EQ(run.exitCode, 1) << args[0];
    EXPECT_NE(run.err.find("in use"), std::string::npos) << run.err;
  }
  EXPECT_TRUE(fs::is_empty(folder));
  ::close(held);
}

// A 6 s clip of 4000 x 4000 at 1 fps. At --latency 25 that is 6000 / 25 = 240 frames, and --zoom
// 500 makes each 20000 x 20000.
TEST_F(CliTest, AnAnimationTooLargeForMemoryIsRefusedBeforeTheCapture) {
  ClipOptions options;
  options.width = 4000;
  options.height = 4000;
  options.fps = 1;
  options.frames = 6;
  options.audio = false;
  const TempClip huge(options);
  // 240 frames of 20000 x 20000 pixels kept in memory as GIF bytes while the
  // size search tries them: hundreds of gigabytes. (Streamed to the file they
  // would need a few frames' worth at a time.)
  const CliRun run = RunCli(temp_, {"convert", huge.path(), "--latency", "25", "--zoom", "500", "--max-size", "10M",
                                    "--frames-dir", temp_ / "frames", "-o", temp_ / "out.gif"});
  // The refusal must name memory, the frame count and the source size before any capture starts.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("memory"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("240 frames of 4000x4000"), std::string::npos) << run.err;
  // The frames folder is never created, which shows the refusal came before the capture.
  EXPECT_FALSE(fs::exists(temp_ / "frames"));  // refused before anything was captured
  EXPECT_FALSE(fs::exists(temp_ / "out.gif"));
}

// Starts vaglo-cli with TMPDIR set, so its private frame folder is found.
// A shell `prelude` (trap '' HUP, ulimit -f 20) runs first when given.
pid_t SpawnCli(const std::vector<std::string>& args, const std::string& tmpdir, const std::string& log,
               const std::string& prelude = "") {
  // Without a prelude, the CLI itself is spawned. With one, sh runs the prelude and then replaces
  // itself with the CLI through exec "$0" "$@", where $0 is VAGLO_CLI and $@ the arguments. The
  // pid stays the same, so signals and waitpid reach the CLI, and whatever the prelude set
  // (ignored signals, ulimit) carries over.
  std::vector<std::string> strings = {VAGLO_CLI};
  if (!prelude.empty()) strings = {"/bin/sh", "-c", prelude + "; exec \"$0\" \"$@\"", VAGLO_CLI};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  // Copies this process's environment, dropping any TMPDIR and putting the given one first. rfind
  // with position 0 is a prefix test.
  std::vector<std::string> env_strings = {"TMPDIR=" + tmpdir};
  for (char** e = environ; *e; ++e) {
    if (std::string(*e).rfind("TMPDIR=", 0) != 0) env_strings.push_back(*e);
  }
  std::vector<char*> envp;
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's stderr goes to the log, truncated on each spawn, so each log holds only that run's
  // output.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  // posix_spawn does no PATH search, so argv[0] must be a full path.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // Returns -1 when the spawn fails; the callers assert a positive pid.
  return spawned == 0 ? pid : -1;
}

// True once a frame file is in a private frame folder under `tmpdir`.
bool AFrameIsWritten(const std::string& tmpdir) {
  // Using the error_code overloads means a missing folder, or one removed during the scan, gives
  // false instead of throwing.
  std::error_code error;
  for (const auto& folder : fs::directory_iterator(tmpdir, error)) {
    if (folder.is_directory() && !fs::is_empty(folder.path(), error)) return true;
  }
  return false;
}

// True once the unfinished output in `folder` holds a frame's bytes.
bool AFrameIsStreamed(const std::string& folder) {
  std::error_code error;
  for (const auto& file : fs::directory_iterator(folder, error)) {
    if (file.path().filename().string().find(".partial") != std::string::npos && file.is_regular_file(error) &&
        file.file_size(error) > 13) {
      return true;
    }
  }
  return false;
}

// Interrupted once a frame is on its way (streamed into the unfinished
// output, or written into the private frame folder when the order reads
// frames again), a convert removes both.
TEST_F(CliTest, AnInterruptedConvertLeavesNothingBehind) {
  // Forward runs stream frames into the unfinished output, and reverse runs write frame files
  // first. The five signals alternate between the two, and each kind is watched for differently.
  struct Case {
    int signal_number;
    const char* order;
  };
  for (const Case& c : {Case{SIGINT, "forward"}, Case{SIGTERM, "reverse"}, Case{SIGHUP, "forward"},
                        Case{SIGUSR1, "reverse"}, Case{SIGUSR2, "forward"}}) {
    const int signal_number = c.signal_number;
    // The expected trace depends on the order: a .partial file beside the output for forward, a
    // frame file under tmpdir for reverse.
    const bool streamed = std::string(c.order) == "forward";
    const std::string tmpdir = temp_ / ("tmp" + std::to_string(signal_number));
    fs::create_directory(tmpdir);
    const std::string out = temp_ / "out.gif";
    const pid_t pid = SpawnCli({"convert", clip_->path(), "--latency", "25", "--order", c.order, "-o", out}, tmpdir,
                               temp_ / "log.txt");
    ASSERT_GT(pid, 0);
    int status = 0;
    bool running = true;
    // Polls every millisecond. waitpid with WNOHANG returns 0 while the child is still running,
    // and anything else ends the wait.
    while (running && !(streamed ? AFrameIsStreamed(temp_.path()) : AFrameIsWritten(tmpdir))) {
      running = ::waitpid(pid, &status, WNOHANG) == 0;
      ::usleep(1000);
    }
    // If the run finished before any frame was seen, the test fails and shows the log.
    ASSERT_TRUE(running) << "the capture ended before a frame was seen: " << ReadText(temp_ / "log.txt");
    ::kill(pid, signal_number);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The CLI must catch the signal and exit normally, not die from it. It exits with 128 plus the
    // signal, for example 128 + 2 = 130 for SIGINT.
    ASSERT_TRUE(WIFEXITED(status)) << signal_number;
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number);
    std::string left;
    // Lists everything left under tmpdir, at any depth; the list must be empty.
    for (const auto& entry : fs::recursive_directory_iterator(tmpdir)) left += " " + entry.path().string();
    EXPECT_TRUE(left.empty()) << "left after signal " << signal_number << ":" << left;
    EXPECT_FALSE(fs::exists(out));
    for (const auto& entry : fs::directory_iterator(temp_.path())) {
      EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos) << signal_number;
    }
  }
}

// The range 1 to 1.5 s gives two frames, and --exclude 1,2 drops both. The run fails after the
// capture, and the earlier file keeps its text.
TEST_F(CliTest, AFailedConvertKeepsTheFileItWouldReplace) {
  const std::string out = temp_ / "kept.gif";
  std::ofstream(out) << "earlier";
  // The capture runs, then the build finds nothing to do.
  const CliRun run = RunCli(temp_, {"convert", clip_->path(), "--start", "1", "--end", "1.5",
                                    "--exclude", "1,2", "-o", out});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(ReadText(out), "earlier");
  for (const auto& entry : fs::directory_iterator(temp_.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos);
  }
}

// Waits for a spawned run's end; its exit code, or -1 when a signal ended it.
int ExitCodeOf(pid_t pid) {
  // A run ended by a signal, or a failed wait, gives -1, which no exit code the tests expect can
  // equal.
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits until the spawned run has written a frame into its private folder.
bool RunsUntilAFrameIsWritten(pid_t pid, const std::string& tmpdir) {
  // Returns false as soon as the child has ended, or waitpid fails, before any frame file
  // appeared.
  int status = 0;
  while (!AFrameIsWritten(tmpdir)) {
    if (::waitpid(pid, &status, WNOHANG) != 0) return false;
    ::usleep(1000);
  }
  return true;
}

// Names that contain ".partial-", the form of an unfinished output such as
// ".other.gif.partial-Live01".
std::vector<std::string> PartialFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".partial-") != std::string::npos) names.push_back(name);
  }
  return names;
}

// trap '' makes the shell ignore the signal, and the exec keeps it ignored. The signal sent
// mid-run must therefore change nothing: exit 0 and a GIF with frames. The reverse order is chosen
// so that a frame file marks that the run is under way.
TEST_F(CliTest, SignalsIgnoredWhenTheRunStartsStayIgnored) {
  // nohup ignores SIGHUP; a script's background job ignores SIGINT.
  const std::pair<int, const char*> cases[] = {{SIGHUP, "HUP"}, {SIGINT, "INT"}};
  for (const auto& [signal_number, name] : cases) {
    const std::string tmpdir = temp_ / ("tmp-" + std::string(name));
    fs::create_directory(tmpdir);
    const std::string out = temp_ / (std::string(name) + ".gif");
    const pid_t pid = SpawnCli({"convert", clip_->path(), "--latency", "25", "--order", "reverse", "-o", out},
                               tmpdir, temp_ / "log.txt", std::string("trap '' ") + name);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(RunsUntilAFrameIsWritten(pid, tmpdir)) << ReadText(temp_ / "log.txt");
    ::kill(pid, signal_number);
    EXPECT_EQ(ExitCodeOf(pid), 0) << name << ": " << ReadText(temp_ / "log.txt");
    EXPECT_FALSE(DecodeWithGiflib(ReadBytes(out)).frames.empty()) << name;
  }
}

// ulimit -f 20 allows 20 * 512 = 10240 bytes. The raw pixels of one 160 x 120 frame at 3 bytes
// each already take 57600.
TEST_F(CliTest, AFileSizeLimitEndsTheRunAsAnErrorThatLeavesNothingBehind) {
  const std::string tmpdir = temp_ / "tmp";
  fs::create_directory(tmpdir);
  const std::string out = temp_ / "out.gif";
  // 20 blocks of 512 bytes: less than one frame file.
  const pid_t pid = SpawnCli({"convert", clip_->path(), "--end", "1", "--order", "reverse", "-o", out}, tmpdir,
                             temp_ / "log.txt", "ulimit -f 20");
  ASSERT_GT(pid, 0);
  EXPECT_EQ(ExitCodeOf(pid), 1);
  // "File too large" is the system's text for a write over the file size limit. The run must turn
  // it into exit 1 and remove its folder and unfinished output.
  EXPECT_NE(ReadText(temp_ / "log.txt").find("File too large"), std::string::npos) << ReadText(temp_ / "log.txt");
  EXPECT_TRUE(fs::is_empty(tmpdir));
  EXPECT_FALSE(fs::exists(out));
  EXPECT_TRUE(PartialFiles(temp_.path()).empty());
}

// A run killed by SIGKILL cannot clean up, so it leaves a frame folder and one .partial file. The
// next run must remove those, but keep look-alikes whose flock is held as if their run were live.
TEST_F(CliTest, LeftoversOfAKilledRunGoWithTheNextRunAndThoseOfALiveRunStay) {
  const std::string tmpdir = temp_ / "tmp";
  fs::create_directory(tmpdir);
  const std::string out = temp_ / "out.gif";
  const pid_t killed =
      SpawnCli({"convert", clip_->path(), "--latency", "25", "--order", "reverse", "-o", out}, tmpdir, temp_ / "log.txt");
  ASSERT_GT(killed, 0);
  ASSERT_TRUE(RunsUntilAFrameIsWritten(killed, tmpdir)) << ReadText(temp_ / "log.txt");
  ::kill(killed, SIGKILL);
  ExitCodeOf(killed);
  ASSERT_FALSE(fs::is_empty(tmpdir));
  ASSERT_EQ(PartialFiles(temp_.path()).size(), 1u);

  // What a run still going holds looks the same, but its lock is taken.
  const std::string live_folder = tmpdir + "/vaglo-frames-Live01";
  const std::string live_partial = temp_ / ".other.gif.partial-Live01";
  fs::create_directory(live_folder);
  std::ofstream(live_folder + "/frame1.bmp") << "a frame";
  std::ofstream(live_partial) << "half a GIF";
  // The descriptors keep both locks held until they are closed at the end of the test.
  const int folder_lock = ::open(live_folder.c_str(), O_RDONLY | O_DIRECTORY);
  const int partial_lock = ::open(live_partial.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(folder_lock, LOCK_EX), 0);
  ASSERT_EQ(::flock(partial_lock, LOCK_EX), 0);

  const pid_t next = SpawnCli({"convert", clip_->path(), "--start", "1", "--end", "1.5", "-o", out}, tmpdir,
                              temp_ / "log.txt");
  ASSERT_GT(next, 0);
  EXPECT_EQ(ExitCodeOf(next), 0) << ReadText(temp_ / "log.txt");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(tmpdir)) left.push_back(entry.path().filename().string());
  // Only the locked folder may remain in tmpdir: the killed run's folder has gone, and the new
  // run's own folder has gone too.
  EXPECT_EQ(left, std::vector<std::string>{"vaglo-frames-Live01"});
  EXPECT_TRUE(fs::exists(live_folder + "/frame1.bmp"));
  EXPECT_EQ(PartialFiles(temp_.path()), std::vector<std::string>{".other.gif.partial-Live01"});
  ::close(folder_lock);
  ::close(partial_lock);
}

// In each folder the test plants a symbolic link and a hard link to a victim file under names the
// command will write. Each run must replace those names with new regular files. Writing through
// either link would change the victim, and the victim must keep its text.
TEST_F(CliTest, FilesMadeInAFolderReplaceLinksPlantedThereAndNeverWriteThroughThem) {
  const std::string victim = temp_ / "victim.txt";
  // An animated GIF from the test data, for the gif frames cases.
  const std::string gif = std::string(VAGLO_TEST_DATA) + "/gif/im_anim_disposals.gif";
  struct Case {
    const char* what;
    std::vector<std::string> args;  // the folder is added as the last argument
    std::string symbolic, hard;     // names planted as links to the victim
  };
  const Case cases[] = {
      {"convert --frames-dir", {"convert", clip_->path(), "--end", "1", "-o", temp_ / "o.gif", "--frames-dir"},
       "frame1.bmp", "frame2.bmp"},
      {"still --frames-dir", {"still", clip_->path(), "--at", "1", "-o", temp_ / "o.jpg", "--frames-dir"}, "0.bmp",
       "4.bmp"},
      {"gif frames", {"gif", "frames", gif, "-o"}, "frame-000.bmp", "frame-001.bmp"},
      {"gif frames --raw", {"gif", "frames", gif, "--raw", "-o"}, "frame-000.pgm", "frame-000.pal"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::ofstream(victim) << "private";
    const std::string folder = temp_ / ("folder" + std::to_string(n++));
    fs::create_directory(folder);
    // The link target is relative, "../victim.txt", so it resolves from the folder back to temp_.
    fs::create_symlink("../victim.txt", folder + "/" + c.symbolic);
    fs::create_hard_link(victim, folder + "/" + c.hard);
    std::vector<std::string> args = c.args;
    args.push_back(folder);
    const CliRun run = RunCli(temp_, args);
    EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
    EXPECT_EQ(ReadText(victim), "private") << c.what;
    // symlink_status does not follow links, so a planted link that is still there fails this
    // check. The content check catches a hard link that was written in place.
    for (const std::string& name : {c.symbolic, c.hard}) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder + "/" + name))) << c.what << ": " << name;
      EXPECT_NE(ReadText(folder + "/" + name), "private") << c.what << ": " << name;
    }
  }
}

TEST_F(CliTest, AnOutputThatCannotBeMadeIsRefusedBeforeAnyWorkWithTheReason) {
  // Run as a user without root's power to write anything (when the tests run as root).
  const std::string as_user = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  // The folder and the video are opened to everyone so that the unprivileged run can read the
  // input and use the folder.
  ASSERT_EQ(::chmod(temp_.path().c_str(), 0777), 0);
  const std::string video = temp_ / "video.mpg";
  fs::copy_file(clip_->path(), video);
  ASSERT_EQ(::chmod(video.c_str(), 0644), 0);
  const std::string read_only = temp_ / "read-only.gif";
  std::ofstream(read_only) << "kept";
  ASSERT_EQ(::chmod(read_only.c_str(), 0444), 0);
  fs::create_directory(temp_ / "closed");
  ASSERT_EQ(::chmod((temp_ / "closed").c_str(), 0555), 0);
  struct Case {
    std::string output, why;
  };
  // 252 'a's plus ".gif" make a 256-character name, longer than a name may be on common Linux file
  // systems. The read-only file has mode 0444 and the closed folder 0555, so neither can be
  // written.
  const Case cases[] = {
      {temp_ / (std::string(252, 'a') + ".gif"), "File name too long"},
      {read_only, "Permission denied"},
      {temp_ / "closed/out.gif", "Permission denied"},
  };
  for (const Case& c : cases) {
    const std::string frames = temp_ / "frames";
    std::string command = as_user + "'" + VAGLO_CLI + "' convert '" + video + "' --frames-dir '" + frames +
                          "' -o '" + c.output + "' 2>'" + (temp_ / "err.txt") + "'";
    // std::system returns a wait status, which WEXITSTATUS turns into the exit code.
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1) << c.why;
    const std::string err = ReadText(temp_ / "err.txt");
    // The message quotes the output path, then gives the system's reason.
    EXPECT_NE(err.find("\"" + c.output + "\": " + c.why), std::string::npos) << err;
    EXPECT_EQ(err.find(".partial"), std::string::npos) << err;
    // The frames folder is never created, so the output was checked before the capture began.
    EXPECT_FALSE(fs::exists(frames)) << c.why << ": the capture ran";  // refused before any work
  }
  // The read-only file keeps its text, and no .partial file is left.
  EXPECT_EQ(ReadText(read_only), "kept");
  EXPECT_TRUE(PartialFiles(temp_.path()).empty());
}

}  // namespace
