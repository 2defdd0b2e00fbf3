// vaglo-cli still: the window's still capture of five successive frames, one of
// them saved as JPEG.
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "capture/frame_files.h"
#include "capture/media_capture_graph.h"
#include "capture/sequence_capture.h"
#include "capture/still_capture.h"
#include "capture/time_text.h"
#include "cli/byte_size.h"
#include "cli/command_output.h"
#include "cli/messages.h"
#include "cli/picture_output.h"
#include "cli/standard_streams.h"
#include "cli/video_command.h"
#include "platform/stream.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/media/media_graph.h"

namespace {

const char kStillUsage[] =
    "Usage: vaglo-cli still VIDEO --at TIME -o OUT.jpg [--pick K] [--frames-dir DIR]\n"
    "\n"
    "Grabs five successive frames from TIME, as the window's \"Capture to JPEG\"\n"
    "does, and saves one of them as a picture: JPEG (quality 90), PNG or BMP, as\n"
    "the output's extension says. VIDEO - reads the video from standard input.\n"
    "\n"
    "Options:\n"
    "  --at TIME          where the first frame is taken (seconds, or H:MM:SS.T)\n"
    "  -o, --output FILE  the picture to write (.jpg, .jpeg, .png or .bmp; replaced\n"
    "                     only when complete); - writes JPEG to standard output\n"
    "  --pick K           which of the five frames to save, 0..4 (default 0,\n"
    "                     the frame at TIME)\n"
    "  --frames-dir DIR   keep the five frames there as 0.bmp .. 4.bmp (default: a\n"
    "                     private temporary folder, removed afterwards)\n"
    "  -q, --quiet        errors only\n"
    "  -v, --verbose      say what is done at each step\n";

// at_ms is optional because 0 is a valid time, so only its absence means --at was not given.
struct TStillArgs {
  std::string video;
  std::string output;
  std::optional<int32_t> at_ms;
  int pick = 0;
  std::string frames_dir;
};

TStillArgs ParseStillArgs(const std::vector<std::string>& arguments) {
  TStillArgs args;
  const std::vector<std::string> videos = WalkArgs(arguments, [&](const std::string& arg, TArgWalker& walker) {
    if (arg == "-o" || arg == "--output") {
      args.output = walker.Value(arg);
      // An empty name would leave output empty, and the check after the walk would then report -o
      // as missing. This check says the name is empty instead.
      if (args.output.empty()) throw TUsageError{arg + ": the file name is empty"};
    } else if (arg == "--at") {
      const std::string text = walker.Value(arg);
      args.at_ms = ParseTimeMs(text);
      if (!args.at_ms) throw TUsageError{"--at: '" + text + "' is not a time (seconds, or H:MM:SS.T)"};
    } else if (arg == "--pick") {
      const std::string text = walker.Value(arg);
      // The range follows kStillCount, the size of the array the stills are kept in.
      const auto pick = ParseIntIn(text, 0, kStillCount - 1);
      if (!pick) throw TUsageError{"--pick: '" + text + "' is not a number from 0 to 4"};
      args.pick = *pick;
    } else if (arg == "--frames-dir") {
      args.frames_dir = walker.Value(arg);
    } else {
      // Returning false leaves the argument to WalkArgs. Positional arguments come back as the
      // videos list.
      return false;
    }
    return true;
  });
  if (videos.size() != 1) throw TUsageError{"still takes one VIDEO"};
  args.video = videos[0];
  if (args.output.empty()) throw TUsageError{"still needs -o OUT.jpg"};
  if (!args.at_ms) throw TUsageError{"still needs --at TIME"};
  return args;
}

// Receives the stills the capture hands over and keeps each one at its index. TCliWait makes its
// waits return at once.
class TCliStillWindow : public TStillWindow, public TCliWait {
 public:
  void StillCaptured(int k, const TBitmap& frame) override {
    // k must lie in 0..kStillCount-1, the size of stills_.
    stills_[k].Assign(const_cast<TBitmap*>(&frame));
  }
  TBitmap& Still(int k) { return stills_[k]; }

 private:
  std::array<TBitmap, kStillCount> stills_;
};

void Still(const TStillArgs& args) {
  TCommandOutput output(args.output, {args.video});  // fails before any work when the target cannot be written
  // Known before any work (after the checks of the file itself, which say
  // more about a folder or the input): an extension it cannot write is bad usage.
  const TPictureFormat format = PictureFormatOf(args.output, TPictureFormat::Jpeg, "-o");

  // Declared before video, so the copy of standard input is removed only after the graph reading
  // it is destroyed.
  std::optional<TPrivateFolder> input_folder;
  std::string video_path = args.video;
  if (IsStandardInput(args.video)) {
    input_folder.emplace();
    video_path = input_folder->Path() + "/input";
    // The graph may read the video back and forth, which a pipe cannot do, so it reads this copy
    // instead.
    CopyStandardInput(video_path);
  }
  // Opened under args.video, so messages say "standard input" rather than the copy's path.
  TCommandVideo video(video_path, args.video);
  // A time equal to the duration also counts as past the end. This check runs before the frame
  // folder is made or locked.
  if (*args.at_ms >= video.graph.DurationMs()) throw video.PastTheEnd("--at", *args.at_ms);

  const TCommandFrameFolder frames(args.frames_dir);
  const TFrameFolder& folder = frames.Folder();

  TSampleFlag flag;
  TSampleFlagConnection connection(video.graph, flag);
  TMediaCaptureGraph capture_graph(video.graph);
  TCliStillWindow window;

  // Put the frame at TIME on screen, as the user would before pressing the button.
  capture_graph.Pause();
  // The flag is cleared before the seek, so the wait ends on a sample from the new position rather
  // than an earlier one.
  flag.Clear();
  // Milliseconds are multiplied by 10000: 1500 ms is sent as 15,000,000.
  capture_graph.Seek(int64_t{*args.at_ms} * 10000);
  WaitForSample(window, flag);

  if (!RunStillCapture(window, capture_graph, flag, folder))
    throw TUserError{"the video could not be played"};
  // Only the picked still is encoded. With --frames-dir, all five frame files stay on disk.
  TBitmap& still = window.Still(args.pick);
  const std::vector<uint8_t> bytes = EncodePicture(still, format);
  {
    TFileStream file(output.TempPath(), fmCreate);
    file.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  }
  output.Commit();
  // Uses args.output, so a picture written to standard output is reported as "-".
  PrintDetail(args.output + ": " + ByteSizeText(int64_t(bytes.size())) + ", " + std::to_string(still.Width()) + "x" +
              std::to_string(still.Height()));
}

}  // namespace

int RunStillCommand(const std::vector<std::string>& arguments) {
  return RunCliCommand({"still", kStillUsage}, [&] {
    Still(ParseStillArgs(arguments));
  });
}
