// vaglo-cli gif info, frames, make and recode, run as a program; what they
// write is read back with giflib (and FFmpeg's ffprobe where installed).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/jpeg/jpeg_image.h"
#include "tests/cli/cli_run.h"
#include "tests/gif/giflib_oracle.h"

namespace {

namespace fs = std::filesystem;

// Every input fixture is read from the gif subfolder of the test data folder that the build passes
// in as VAGLO_TEST_DATA.
const fs::path kData = fs::path(VAGLO_TEST_DATA) / "gif";

// Counts newline characters, not lines of text, so a last line without a trailing newline is not
// counted: "a\nb" gives 1. The tests use it to hold error messages to exactly one finished line.
int LineCount(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

TEST(GifCommands, InfoDescribesScreenAndFrames) {
  TempFolder temp;
  const CliRun run = RunCli(temp, {"gif", "info", (kData / "ff_testsrc.gif").string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // rfind with position 0 is a prefix check, so the screen line must come first; the trailing
  // space stops a height such as 480 from matching 48.
  EXPECT_EQ(run.out.rfind("screen width=64 height=48 ", 0), 0u) << run.out;
  EXPECT_EQ(LineCount(run.out), 4);
  EXPECT_NE(run.out.find("frame index=2 left=0 top=2 width=64 height=45"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("loop=0"), std::string::npos);
}

// Exit code 1 covers failures at run time: bad or missing input, an unwritable destination, output
// naming the input, and a folder as output. Exit code 2 covers usage: missing operands, an unknown
// option value and an unknown subcommand.
TEST(GifCommands, ErrorsAndUsage) {
  TempFolder temp;
  std::ofstream(temp / "not.gif") << "plain text, not a picture";
  std::ofstream(temp / "kept.gif") << "existing";
  // A private copy lets the cases that name in.gif as both input and output be checked afterwards
  // against the untouched original bytes.
  fs::copy_file(kData / "im_mono.gif", temp / "in.gif");
  // A folder named like a GIF, which make must refuse to use as its output.
  fs::create_directory(temp / "folder.gif");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  const Case cases[] = {
      {{"gif", "info", temp / "not.gif"}, 1},
      {{"gif", "info", temp / "missing.gif"}, 1},
      {{"gif", "recode", temp / "not.gif", "-o", temp / "kept.gif"}, 1},
      {{"gif", "recode", (kData / "im_mono.gif").string(), "-o", temp / "no/such/dir/out.gif"}, 1},
      {{"gif", "recode", temp / "in.gif", "-o", temp / "in.gif"}, 1},  // never over its own input
      {{"gif", "make", "-o", temp / "in.gif", temp / "in.gif"}, 1},
      {{"gif", "make", "-o", temp / "folder.gif", temp / "in.gif"}, 1},
      {{"gif", "info"}, 2},
      {{"gif", "make", "-o", temp / "x.gif"}, 2},
      {{"gif", "recode", (kData / "im_mono.gif").string(), "-o", temp / "y.gif", "--compression", "zip"}, 2},
      {{"gif", "frobnicate"}, 2},
  };
  for (const Case& c : cases) {
    // The trace names only the subcommand, so cases that share one are told apart by the stderr
    // printed with the failure.
    SCOPED_TRACE(c.args[1]);
    const CliRun run = RunCli(temp, c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    // Only exit code 1 is held to a one-line message; usage errors may print more.
    if (c.exitCode == 1) {
      EXPECT_EQ(LineCount(run.err), 1) << run.err;
    }
  }
  // recode of not.gif failed before touching kept.gif, and both commands aimed at in.gif left its
  // bytes as copied.
  EXPECT_EQ(ReadText(temp / "kept.gif"), "existing") << "a failed command keeps the existing output";
  EXPECT_EQ(ReadBytes(temp / "in.gif"), ReadBytes((kData / "im_mono.gif").string()));
}

// Runs vaglo-cli with its standard output on `out_fd`; its stderr goes to
// `err_path`. Answers the exit code, -1 when a signal ended it.
int RunCliWithOutput(const std::vector<std::string>& args, int out_fd, const std::string& err_path) {
  // The pointers come from the strings in `args`, which outlive the exec; argv[0] is the program
  // path and the list ends with a null, as execv requires.
  std::vector<char*> argv = {const_cast<char*>(VAGLO_CLI)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Truncated on every call, so each run's stderr holds only its own messages. O_CLOEXEC drops
  // this descriptor at exec, while the dup2 copy on STDERR_FILENO does not inherit the flag and
  // stays open.
  const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const pid_t pid = ::fork();
  // A failed execv ends the child with _exit(127), so it appears as exit code 127 without running
  // the parent's exit handlers.
  if (pid == 0) {  // only calls that are safe between fork and exec
    ::dup2(out_fd, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::execv(VAGLO_CLI, argv.data());
    ::_exit(127);
  }
  ::close(err);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A program that catches SIGPIPE and exits with 128 + SIGPIPE (141 on Linux) comes back as that
  // code; one killed by the signal comes back as -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(GifCommands, OutputThatCannotBeWrittenIsAnError) {
  TempFolder temp;
  const std::string gif = (kData / "ff_testsrc.gif").string();
  // On Linux every write to /dev/full fails with "No space left on device"; without the device the
  // test stops here.
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  // The read end is closed at once, so any write to pipe_ends[1] raises SIGPIPE or fails with
  // EPIPE.
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  ::close(pipe_ends[0]);  // nobody reads
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int out_fd, exitCode;
    const char* message;  // on stderr
  };
  const Case cases[] = {
      {"info on a full device", {"gif", "info", gif}, full, 1, "cannot write to standard output: No space left on device"},
      {"version on a full device", {"--version"}, full, 1, "cannot write to standard output: No space left on device"},
      // A reader that has gone away ends the run as SIGPIPE would, without a word.
      {"info into a closed pipe", {"gif", "info", gif}, pipe_ends[1], 128 + SIGPIPE, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunCliWithOutput(c.args, c.out_fd, temp / "err.txt"), c.exitCode) << c.what;
    const std::string err = ReadText(temp / "err.txt");
    // An empty message means the case expects a silent stderr rather than a matching line.
    if (*c.message) {
      EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
      EXPECT_EQ(LineCount(err), 1) << err;
    } else {
      EXPECT_EQ(err, "") << c.what;
    }
  }
  ::close(full);
  ::close(pipe_ends[1]);
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  // The temporary stream is destroyed at the end of the statement, so the bytes are flushed and
  // closed before any CLI run reads them.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// A 1 x 1 GIF with a two-colour global table and `frames` frames of the given image data.
std::vector<uint8_t> TinyGif(int frames, const std::vector<uint8_t>& data) {
  // A GIF89a header with a 1 x 1 screen in little-endian words. Packed byte 0x80 sets the global
  // table flag with size field 0, giving 2 entries, here black and white: 13 header bytes plus 6
  // table bytes make 19.
  std::vector<uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
  for (int i = 0; i < frames; ++i) {
    // Image descriptor: separator 0x2C, left 0, top 0, width 1, height 1, and packed byte 0 for no
    // local table and no interlace.
    bytes.insert(bytes.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0});
    bytes.insert(bytes.end(), data.begin(), data.end());
  }
  // 0x3B is the trailer that ends the file.
  bytes.push_back(0x3B);
  return bytes;
}

// A GIF of `frames` frames of width x height, each with the image data `data`.
std::vector<uint8_t> LargeFramesGif(int frames, int width, int height, const std::vector<uint8_t>& data) {
  // The first 19 bytes are reused as header and global table, and frames are then declared larger
  // than the 1 x 1 screen.
  std::vector<uint8_t> bytes = TinyGif(0, {});
  bytes.pop_back();  // the trailer
  for (int i = 0; i < frames; ++i) {
    // Width and height are 16-bit little-endian; 16384 = 0x4000 becomes the bytes 0, 0x40. Values
    // above 65535 lose their high bits in the uint8_t casts.
    bytes.insert(bytes.end(), {0x2C, 0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8), uint8_t(height),
                               uint8_t(height >> 8), 0});
    bytes.insert(bytes.end(), data.begin(), data.end());
  }
  bytes.push_back(0x3B);
  return bytes;
}

// A BMP header declaring a 24-bit picture of width x height, without its pixels.
std::vector<uint8_t> BmpHeaderOnly(int width, int height) {
  // 54 bytes: a 14-byte file header followed by a 40-byte info header. `put` writes 32-bit
  // little-endian values at offsets 10 (pixel data offset), 14 (info header size), 18 (width) and
  // 22 (height). Bytes 26 and 28 set 1 plane and 24 bits.
  std::vector<uint8_t> bytes(54, 0);
  const auto put = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put(10, 54);
  put(14, 40);
  put(18, uint32_t(width));
  put(22, uint32_t(height));
  bytes[26] = 1;
  bytes[28] = 24;
  return bytes;
}

// A few hundred bytes declare frames of 16384 x 16384, which is 268,435,456 pixels each. info only
// describes them; decoding commands must refuse before allocating, and name the budget that
// applies.
TEST(GifCommands, FilesThatUnpackToGigabytesAreDescribedOrRefusedWithTheBudget) {
  TempFolder temp;
  // Frames of 16384 x 16384 in a few bytes each (clear code, one pixel, end code).
  const std::vector<uint8_t> one_pixel = {2, 2, 0x4C, 0x01, 0};
  WriteBytes(temp / "one.gif", LargeFramesGif(1, 16384, 16384, one_pixel));
  WriteBytes(temp / "four.gif", LargeFramesGif(4, 16384, 16384, one_pixel));
  // Megabytes of padding between the frames.
  std::vector<uint8_t> padded = TinyGif(2, one_pixel);
  // 19 bytes of header and table plus 15 bytes of first frame (10-byte descriptor, 5 data bytes)
  // place the 8 MiB (8,388,608) of zeros between the two frames.
  padded.insert(padded.begin() + 19 + 15, size_t{8} << 20, 0);
  WriteBytes(temp / "padded.gif", padded);
  WriteBytes(temp / "huge.bmp", BmpHeaderOnly(16384, 16384));
  fs::create_directory(temp / "out");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string text;  // on stdout for success, on stderr for an error
  };
  const Case cases[] = {
      {{"gif", "info", temp / "one.gif"}, 0, "frame index=0 left=0 top=0 width=16384 height=16384"},
      {{"gif", "info", temp / "four.gif"}, 0, "frame index=3 left=0 top=0 width=16384 height=16384"},
      {{"gif", "info", temp / "padded.gif"}, 0, "frames=2"},
      {{"gif", "frames", temp / "one.gif", "-o", temp / "out"}, 1, "exceeds the memory budget of 33 MB"},
      {{"gif", "frames", temp / "four.gif", "-o", temp / "out", "--raw"}, 1, "exceeds the memory budget of 200 MB"},
      {{"gif", "frames", temp / "padded.gif", "-o", temp / "out"}, 0, ""},
      {{"gif", "recode", temp / "four.gif", "-o", temp / "out.gif"}, 1, "exceeds the memory budget of 200 MB"},
      {{"gif", "make", "-o", temp / "out.gif", temp / "huge.bmp"}, 1,
       "huge.bmp: the pictures up to this one need 1280 MB to become frames, more than the memory budget of 200 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    const CliRun run = RunCli(temp, c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    // Success is checked on stdout and failure on stderr. An empty `text` always matches, because
    // find("") returns 0.
    EXPECT_NE((c.exitCode == 0 ? run.out : run.err).find(c.text), std::string::npos) << run.out << run.err;
  }
  // The failed recode and make left no out.gif behind. The padded file's second frame was written
  // with zero-based numbering as frame-001.
  EXPECT_FALSE(fs::exists(temp / "out.gif"));
  EXPECT_TRUE(fs::exists(temp / "out/frame-001.bmp"));
}

TEST(GifCommands, ErrorsNameTheFileTheyComeFrom) {
  TempFolder temp;
  // No global table, and a frame without a local one.
  std::vector<uint8_t> colourless = TinyGif(1, {2, 2, 0x4C, 0x01, 0});
  // Clearing byte 10 drops the global table flag, and erasing bytes 13 to 18 removes the 6-byte
  // table. The frame's packed byte 0 gives it no local table either.
  colourless[10] = 0;
  colourless.erase(colourless.begin() + 13, colourless.begin() + 19);
  WriteBytes(temp / "colourless.gif", colourless);
  fs::create_directory(temp / "out");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"gif", "info", temp.path()}, "vaglo-cli: error: " + temp.path() + ": it is a folder, not a GIF file\n"},
      {{"gif", "frames", temp / "colourless.gif", "-o", temp / "out"},
       "vaglo-cli: error: " + temp / "colourless.gif" + ": frame 0: No global or local color table defined\n"},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(temp, c.args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(GifCommands, DamagedInputsAreNamedAndWarningsSummed) {
  TempFolder temp;
  // 30 frames of empty image data: one warning each.
  WriteBytes(temp / "warnings.gif", TinyGif(30, {2, 0}));
  const CliRun noisy = RunCli(temp, {"gif", "info", temp / "warnings.gif"});
  EXPECT_EQ(noisy.exitCode, 0) << noisy.err;
  EXPECT_EQ(LineCount(noisy.err), 21) << noisy.err;
  EXPECT_NE(noisy.err.find("warnings.gif: 10 more warnings suppressed"), std::string::npos) << noisy.err;

  // Index 3 of a two-colour table: the input is at fault, not the output.
  WriteBytes(temp / "outside.gif", TinyGif(1, {2, 2, 0x5C, 0x01, 0}));
  const CliRun outside = RunCli(temp, {"gif", "recode", temp / "outside.gif", "-o", temp / "out.gif"});
  EXPECT_EQ(outside.exitCode, 1);
  EXPECT_NE(outside.err.find("outside.gif: frame 0 uses colour index 3, outside its colour table of 2 entries"),
            std::string::npos)
      << outside.err;
  EXPECT_FALSE(fs::exists(temp / "out.gif"));

  // A picture wider than GIF allows is refused, not wrapped.
  TBitmap wide(70000, 1, pf24bit);
  wide.SaveToFile(temp / "wide.bmp");
  const CliRun make = RunCli(temp, {"gif", "make", "-o", temp / "wide.gif", temp / "wide.bmp"});
  EXPECT_EQ(make.exitCode, 1);
  EXPECT_NE(make.err.find("wide.bmp: Image dimensions above the GIF limit of 65535 pixels"), std::string::npos)
      << make.err;
}

// With --raw each frame becomes a .pgm of palette indices plus a .pal with one line per colour;
// without it, a 24-bit BMP. giflib's decode is the reference for both.
TEST(GifCommands, FramesWritesIndicesTablesAndPictures) {
  TempFolder temp;
  const std::string file = (kData / "gs_interlaced_comment.gif").string();
  const GiflibImage reference = DecodeWithGiflib(ReadBytes(file));
  ASSERT_EQ(RunCli(temp, {"gif", "frames", file, "-o", temp / "raw", "--raw"}).exitCode, 0);
  for (size_t i = 0; i < reference.frames.size(); ++i) {
    SCOPED_TRACE(i);
    const GiflibFrame& frame = reference.frames[i];
    char name[32];
    // %03zu pads the zero-based index, so frame 0 is raw/frame-000.
    std::snprintf(name, sizeof name, "raw/frame-%03zu", i);
    const std::vector<uint8_t> pgm = ReadBytes(temp / (std::string(name) + ".pgm"));
    // Binary greyscale PGM with maxval 255: one byte per pixel follows the header, so the size
    // must equal header length plus width x height.
    const std::string header =
        "P5\n" + std::to_string(frame.width) + " " + std::to_string(frame.height) + "\n255\n";
    ASSERT_EQ(pgm.size(), header.size() + frame.pixels.size());
    EXPECT_EQ(std::string(pgm.begin(), pgm.begin() + header.size()), header);
    EXPECT_EQ(std::vector<uint8_t>(pgm.begin() + header.size(), pgm.end()), frame.pixels);
    // A local table replaces the global one for its frame, so the .pal line count must match
    // whichever table applies.
    const auto& colors = frame.localColors.empty() ? reference.globalColors : frame.localColors;
    EXPECT_EQ(LineCount(ReadText(temp / (std::string(name) + ".pal"))), static_cast<int>(colors.size()));
  }
  ASSERT_EQ(RunCli(temp, {"gif", "frames", file, "-o", temp / "bmp"}).exitCode, 0);
  TBitmap first;
  first.LoadFromFile(temp / "bmp/frame-000.bmp");
  EXPECT_EQ(first.Width(), reference.frames[0].width);
  EXPECT_EQ(first.PixelFormat(), pf24bit);
  // at() throws when frame 0's first index lies outside the global table, instead of reading past
  // it.
  const auto& c = reference.globalColors.at(reference.frames[0].pixels[0]);
  EXPECT_EQ(first.Pixel(0, 0), RGB(c[0], c[1], c[2]));
}

TEST(GifCommands, MakeBuildsAnAnimationThatGiflibAndFfmpegRead) {
  TempFolder temp;
  TBitmap picture(40, 30, pf24bit);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) picture.SetPixel(x, y, RGB(x * 6, y * 8, (x + y) * 3));
  picture.SaveToFile(temp / "a.bmp");
  TJPEGImage jpeg;
  // The same picture as a lossy JPEG shows that make accepts mixed input formats; its pixels are
  // never compared.
  jpeg.Assign(&picture);
  jpeg.SaveToFile(temp / "b.jpg");
  const CliRun run = RunCli(temp, {"gif", "make", "-o", temp / "out.gif", "--delay", "12", "--loop",
                                   "2", "--dither", "nearest", temp / "a.bmp", temp / "b.jpg"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const GiflibImage gif = DecodeWithGiflib(ReadBytes(temp / "out.gif"));
  EXPECT_EQ(gif.width, 40);
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(gif.loopCount, 2);
  // giflib reports delays in hundredths of a second, the unit --delay is given in, so each frame
  // must read back 12.
  for (const GiflibFrame& frame : gif.frames) EXPECT_EQ(frame.delay, 12);

  // The giflib checks above have already run, so a missing ffprobe skips only the frame count from
  // FFmpeg.
  if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffprobe is not installed";
  // Counts decoded frames of the first video stream and prints the bare number; the paths are
  // single-quoted so spaces in the temp folder survive the shell.
  const std::string probe = "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
                            "-of csv=p=0 '" + temp / "out.gif" + "' >'" + temp / "probe.txt" + "'";
  ASSERT_EQ(std::system(probe.c_str()), 0);
  EXPECT_EQ(std::stoi(ReadText(temp / "probe.txt")), 2);
}

TEST(GifCommands, RecodeKeepsThePixels) {
  TempFolder temp;
  const std::string file = (kData / "ff_paletteuse.gif").string();
  // Both compression modes must give frames whose palette indices match the input's exactly;
  // out.gif is overwritten on each pass.
  for (const char* compression : {"lzw", "rle"}) {
    SCOPED_TRACE(compression);
    ASSERT_EQ(
        RunCli(temp, {"gif", "recode", file, "-o", temp / "out.gif", "--compression", compression})
            .exitCode,
        0);
    const GiflibImage before = DecodeWithGiflib(ReadBytes(file));
    const GiflibImage after = DecodeWithGiflib(ReadBytes(temp / "out.gif"));
    ASSERT_EQ(after.frames.size(), before.frames.size());
    for (size_t i = 0; i < before.frames.size(); ++i) EXPECT_EQ(after.frames[i].pixels, before.frames[i].pixels);
  }
}

}  // namespace
