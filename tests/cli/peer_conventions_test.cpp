// vaglo-cli speaks like its peers: each row names a convention gifski, FFmpeg,
// gifsicle and ImageMagick share, runs it as a user would type it (through the
// shell, with pipes and redirections) and checks what came of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/gif/giflib_oracle.h"
#include "tests/platform/media/clip_maker.h"

namespace {

namespace fs = std::filesystem;

// Root of the checked-in test data, fixed at build time by VAGLO_TEST_DATA; the fixture copies
// fixtures from it, and the tiny-video cases read their videos straight from it.
const std::string kData = VAGLO_TEST_DATA;

// What one shell run leaves: the script's exit code, or -1 when sh did not exit normally (for
// instance when killed by a signal), plus everything written to standard output and standard
// error.
struct ShellRun {
  int exitCode = -1;
  std::string out, err;
};

// Runs `line` as a shell script in `folder`, with "{cli}" standing for
// vaglo-cli; standard input is empty unless the line redirects it.
ShellRun Shell(const TempFolder& folder, std::string line) {
  // Every "{cli}" is replaced in turn, and the program path goes in single quotes so that a path
  // with spaces stays one shell word.
  for (size_t at; (at = line.find("{cli}")) != std::string::npos;) line.replace(at, 5, std::string("'") + VAGLO_CLI + "'");
  // The line goes into a script file rather than onto a command line, so its own quotes, pipes and
  // redirections reach sh untouched; the temporary stream is flushed and closed at the end of this
  // statement, before system runs it.
  std::ofstream(folder / "command.sh") << line << "\n";
  // Running inside the folder makes every relative name in a row resolve there; the outer
  // </dev/null is overridden by any "<" inside the script.
  const std::string command = "cd '" + folder.path() + "' && sh command.sh >stdout.txt 2>stderr.txt </dev/null";
  const int status = std::system(command.c_str());
  // The status is that of sh, which is the status of the last command it ran: in "a && b", a
  // failing a gives a's status and b never runs.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(folder / "stdout.txt"), ReadText(folder / "stderr.txt")};
}

// Each prefix char is converted to uint8_t before comparing, so bytes above 0x7F match even where
// char is signed; data shorter than the prefix never matches.
bool StartsWith(const std::vector<uint8_t>& bytes, const std::string& prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                                                     [](char a, uint8_t b) { return uint8_t(a) == b; });
}

// Counts newline characters only, so a final line without '\n' is not counted; the one-line checks
// rely on messages ending in a newline.
int Lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

class PeerConventions : public ::testing::Test {
 protected:
  // Runs once for the whole suite: the clip and fixture copies share one folder with every row and
  // test, so each row must write under its own output name.
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    test_clips::ClipOptions options;
    options.width = 160;
    options.height = 120;
    options.frames = 50;  // 2 s
    test_clips::MakeClip(*folder_ / "clip.mp4", options);
    fs::copy_file(kData + "/png/palette_trns.png", *folder_ / "picture.png");
    fs::copy_file(kData + "/gif/ff_testsrc.gif", *folder_ / "in.gif");
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  // Static because gtest builds a new fixture object for each test while the suite hooks are
  // static; it is null outside the suite.
  static TempFolder* folder_;
};
TempFolder* PeerConventions::folder_ = nullptr;

// Rows run in array order; their checks use EXPECT, so a failing row does not stop later rows, and
// an ASSERT inside a check returns only from that lambda.
TEST_F(PeerConventions, EveryRowOfThePeersConventionsHolds) {
  const TempFolder& t = *folder_;
  using Check = std::function<void(const ShellRun&)>;
  // Decodes a written file with giflib, independently of the program under test.
  const auto gif = [&](const std::string& name) { return DecodeWithGiflib(ReadBytes(t / name)); };
  struct Row {
    const char* convention;
    std::string line;
    int exitCode;
    Check check;
  };
  const Row rows[] = {
      {"--fps and -W", "{cli} convert clip.mp4 -o w.gif --end 1 --fps 10 -W 80", 0,
       [&](const ShellRun&) {
         // 160x120 scaled to width 80 keeps 4:3, giving height 60; one second at 10 fps gives 10
         // frames, each with a delay of 10 hundredths.
         const GiflibImage g = gif("w.gif");
         EXPECT_EQ(g.width, 80);
         EXPECT_EQ(g.height, 60);
         ASSERT_EQ(g.frames.size(), 10u);
         EXPECT_EQ(g.frames[0].delay, 10);
       }},
      {"--height keeps the aspect ratio", "{cli} convert clip.mp4 -o h.gif --end 0.5 --height 30", 0,
       [&](const ShellRun&) {
         const GiflibImage g = gif("h.gif");
         // Height 30 out of 120 is a quarter, so width becomes 160 / 4 = 40.
         EXPECT_EQ(g.width, 40);
         EXPECT_EQ(g.height, 30);
       }},
      {"--width with --zoom is refused", "{cli} convert clip.mp4 -o z.gif --zoom 50 --width 80", 2,
       [](const ShellRun& r) { EXPECT_NE(r.err.find("--zoom"), std::string::npos) << r.err; }},
      {"-o - writes standard output", "{cli} convert clip.mp4 -o - --end 0.5 > piped.gif", 0,
       [&](const ShellRun&) {
         EXPECT_TRUE(StartsWith(ReadBytes(t / "piped.gif"), "GIF89a"));
         // "-" must mean standard output and never create a file of that name.
         EXPECT_FALSE(fs::exists(t / "-"));
       }},
      {"-o /dev/stdout writes standard output", "{cli} gif recode in.gif -o /dev/stdout > recoded.gif", 0,
       [&](const ShellRun&) { EXPECT_EQ(gif("recoded.gif").frames.size(), gif("in.gif").frames.size()); }},
      {"- reads standard input", "{cli} convert - -o stdin.gif --end 0.5 < clip.mp4", 0,
       [&](const ShellRun&) { EXPECT_EQ(gif("stdin.gif").frames.size(), 2u); }},
      {"- reads a GIF from standard input", "{cli} gif info - < in.gif", 0,
       [](const ShellRun& r) { EXPECT_EQ(r.out.rfind("screen width=64 height=48", 0), 0u) << r.out; }},
      {"--opt=value", "{cli} convert clip.mp4 --output=eq.gif --end=0.5 --dither=nearest", 0,
       [&](const ShellRun&) { EXPECT_EQ(gif("eq.gif").frames.size(), 2u); }},
      {"a flag given a value is refused", "{cli} convert clip.mp4 -o f.gif --grayscale=yes", 2,
       [](const ShellRun& r) { EXPECT_NE(r.err.find("--grayscale"), std::string::npos) << r.err; }},
      {"-- ends the options", "{cli} convert -o dashes.gif --end 0.5 -- clip.mp4", 0,
       [&](const ShellRun&) { EXPECT_EQ(gif("dashes.gif").frames.size(), 2u); }},
      {"--caption --help captions, no help", "{cli} convert clip.mp4 -o caption.gif --end 0.5 --caption --help", 0,
       [&](const ShellRun& r) {
         // The --help after --caption is taken as the caption's text, so no help is printed and
         // the GIF is still written.
         EXPECT_EQ(r.out, "");
         EXPECT_TRUE(fs::exists(t / "caption.gif"));
       }},
      {"-q: errors only", "{cli} -q convert clip.mp4 -o quiet.gif --end 0.5 --max-size 10MB", 0,
       [](const ShellRun& r) { EXPECT_EQ(r.err, ""); }},
      {"-v: each step and the closing line", "{cli} convert clip.mp4 -o verbose.gif --end 0.5 -v", 0,
       [](const ShellRun& r) {
         EXPECT_NE(r.err.find("captured 2 frames"), std::string::npos) << r.err;
         EXPECT_NE(r.err.find("verbose.gif: "), std::string::npos) << r.err;
         EXPECT_NE(r.err.find(", 2 frames, 0.5 s\n"), std::string::npos) << r.err;
       }},
      {"-V", "{cli} -V && {cli} gif info -V", 0,
       [](const ShellRun& r) { EXPECT_EQ(r.out.find("vaglo-cli "), 0u) << r.out; EXPECT_EQ(Lines(r.out), 2); }},
      {"PNG pictures in", "{cli} gif make -o made.gif picture.png picture.png", 0,
       [&](const ShellRun&) { EXPECT_EQ(gif("made.gif").frames.size(), 2u); }},
      {"pictures out by extension", "{cli} still clip.mp4 --at 1 -o still.png && {cli} still clip.mp4 --at 1 -o still.BMP",
       0,
       [&](const ShellRun&) {
         EXPECT_TRUE(StartsWith(ReadBytes(t / "still.png"), "\x89PNG\r\n\x1a\n"));
         // The upper-case .BMP extension still selects BMP output, so extensions are matched
         // regardless of case.
         EXPECT_TRUE(StartsWith(ReadBytes(t / "still.BMP"), "BM"));
       }},
      {"an extension it cannot write", "{cli} still clip.mp4 --at 1 -o still.webp", 2,
       [&](const ShellRun& r) {
         EXPECT_NE(r.err.find(".webp"), std::string::npos) << r.err;
         // An unwritable extension is refused with exit code 2, before any file is created.
         EXPECT_FALSE(fs::exists(t / "still.webp"));
       }},
      {"a GIF command writes GIF only", "{cli} convert clip.mp4 -o out.png", 2,
       [](const ShellRun& r) { EXPECT_NE(r.err.find(".png"), std::string::npos) << r.err; }},
      {"sizes in SI and binary units, said in --help",
       "{cli} convert clip.mp4 -o si.gif --end 0.5 --max-size 2MB && {cli} convert clip.mp4 -o bin.gif --end 0.5 "
       "--max-size 2MiB && {cli} convert clip.mp4 -o k.gif --end 0.5 --max-size 500k && {cli} convert --help",
       0,
       [](const ShellRun& r) {
         // Only --help writes to stdout here, because the three converts write their GIFs to
         // files. So stdout holds the help text, and stderr holds what each convert reports about
         // its limit.
         EXPECT_NE(r.out.find("2MB = 2000000"), std::string::npos) << r.out;
         EXPECT_NE(r.out.find("2MiB = 2097152"), std::string::npos) << r.out;
         EXPECT_NE(r.err.find("2.0 MB (2000000 bytes)"), std::string::npos) << r.err;
         EXPECT_NE(r.err.find("(2097152 bytes)"), std::string::npos) << r.err;
         // A bare "k" is binary: 500k = 500 x 1024 = 512000 bytes.
         EXPECT_NE(r.err.find("(512000 bytes)"), std::string::npos) << r.err;
       }},
      {"a size search whose first try fits builds once", "{cli} convert clip.mp4 -o once.gif --end 0.5 --max-size 10MB",
       0,
       [](const ShellRun& r) {
         EXPECT_EQ(r.out, "");
         // 10MB is far above half a second of 160x120 GIF, so the user's settings fit on the first
         // try.
         EXPECT_NE(r.err.find("after 1 try"), std::string::npos) << r.err;
       }},
      {"errors: one line, one prefix, no usage after", "{cli} gif make -o x.gif", 2,
       [](const ShellRun& r) {
         // Usage errors exit with 2; runtime failures such as a missing file exit with 1 but use
         // the same prefix.
         EXPECT_EQ(r.err.rfind("vaglo-cli: error: ", 0), 0u) << r.err;
         EXPECT_EQ(Lines(r.err), 1) << r.err;
       }},
      {"errors of gif commands share the prefix", "{cli} gif info missing.gif", 1,
       [](const ShellRun& r) {
         EXPECT_EQ(r.err.rfind("vaglo-cli: error: missing.gif: ", 0), 0u) << r.err;
         EXPECT_EQ(Lines(r.err), 1) << r.err;
       }},
      {"errors name the values at fault", "{cli} convert clip.mp4 -o range.gif --start 1.5 --end 1", 1,
       [](const ShellRun& r) {
         // The times are echoed as h:mm:ss.s, so 1.5 becomes 0:00:01.5.
         EXPECT_EQ(r.err, "vaglo-cli: error: --start 0:00:01.5 is not before --end 0:00:01.0\n");
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.convention);
    const ShellRun run = Shell(t, row.line);
    EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
    // The check runs even when the exit code was wrong, so both failures are reported.
    row.check(run);
  }
}

// A 1x1 and an 8x8 video under --max-size: the plain GIF fits a large limit
// at once; nothing fits a limit below any frame, and the message says so.
TEST_F(PeerConventions, SizeSearchOnTinyVideos) {
  const TempFolder& t = *folder_;
  const struct {
    const char* video;
    const char* limit;
    int exitCode;
    const char* said;
  } cases[] = {
      {"one_pixel.mkv", "1G", 0, ": chose tolerance 4, lossy 0, zoom 100 % after 1 try"},
      {"eight_pixels.mkv", "1G", 0, ": chose tolerance 4, lossy 0, zoom 100 % after 1 try"},
      {"eight_pixels.mkv", "60", 1, ": nothing fits; the smallest settings (tolerance 32, lossy 64, zoom 20 %)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.video) + " " + c.limit);
    const ShellRun run = Shell(t, "{cli} convert '" + kData + "/media/" + c.video + "' -o tiny.gif --max-size " + c.limit);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    // No step may shrink the frames to nothing, even for 1x1 and 8x8 videos.
    EXPECT_EQ(run.err.find("leaves no picture"), std::string::npos) << run.err;
    // The GIF is written only when the search succeeds.
    EXPECT_EQ(fs::exists(t / "tiny.gif"), c.exitCode == 0);
    // Removing the file lets the next case check existence from a clean start.
    fs::remove(t / "tiny.gif");
  }
}

// On a terminal, convert ends with what it wrote.
TEST_F(PeerConventions, TheClosingLineOnATerminal) {
  // Skipped rather than failed when the "script" command is absent.
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "script (util-linux) is not installed";
  const TempFolder& t = *folder_;
  // script gives the command a terminal and copies what it shows to stdout.
  const ShellRun run = Shell(t, "script -qec \"{cli} convert clip.mp4 -o tty.gif --end 1\" /dev/null");
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("tty.gif: "), std::string::npos) << run.out;
  // One second at the default rate gives 4 frames.
  EXPECT_NE(run.out.find(", 4 frames, 1.0 s"), std::string::npos) << run.out;
}

}  // namespace
