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
#include "cli/video_command.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/media/media_graph.h"

namespace {

const char kStillUsage[] =
    "Usage: vaglo-cli still VIDEO --at TIME -o OUT.jpg [--pick K] [--frames-dir DIR]\n"
    "\n"
    "Grabs five successive frames from TIME, as the window's \"Capture to JPEG\"\n"
    "does, and saves one of them as JPEG (quality 90).\n"
    "\n"
    "Options:\n"
    "  --at TIME          where the first frame is taken (seconds, or H:MM:SS.T)\n"
    "  -o, --output FILE  the JPEG to write (replaced only when complete)\n"
    "  --pick K           which of the five frames to save, 0..4 (default 0,\n"
    "                     the frame at TIME)\n"
    "  --frames-dir DIR   keep the five frames there as 0.bmp .. 4.bmp (default: a\n"
    "                     private temporary folder, removed afterwards)\n";

struct TStillArgs {
  std::string video;
  std::string output;
  std::optional<int32_t> at_ms;
  int pick = 0;
  std::string frames_dir;
};

TStillArgs ParseStillArgs(const std::vector<std::string>& arguments) {
  TStillArgs args;
  args.video = WalkVideoArgs("still", arguments, [&](const std::string& arg, TArgWalker& walker) {
    if (arg == "-o" || arg == "--output") {
      args.output = walker.Value(arg);
    } else if (arg == "--at") {
      args.at_ms = TimeValue(walker, arg);
    } else if (arg == "--pick") {
      const std::string text = walker.Value(arg);
      const auto pick = ParseIntIn(text, 0, kStillCount - 1);
      if (!pick) throw TUsageError{"--pick: '" + text + "' is not a number from 0 to 4"};
      args.pick = *pick;
    } else if (arg == "--frames-dir") {
      args.frames_dir = walker.Value(arg);
    } else {
      return false;
    }
    return true;
  });
  if (args.output.empty()) throw TUsageError{"still needs -o OUT.jpg"};
  if (!args.at_ms) throw TUsageError{"still needs --at TIME"};
  return args;
}

class TCliStillWindow : public TStillWindow, public TCliWait {
 public:
  void StillCaptured(int k, const TBitmap& frame) override {
    stills_[k].Assign(const_cast<TBitmap*>(&frame));
  }
  TBitmap& Still(int k) { return stills_[k]; }

 private:
  std::array<TBitmap, kStillCount> stills_;
};

void Still(const TStillArgs& args) {
  TOutputFile output(args.output, {args.video});

  TCommandVideo video(args.video);
  if (*args.at_ms >= video.graph.DurationMs()) throw video.PastTheEnd("--at", *args.at_ms);

  const TCommandFrameFolder frames(args.frames_dir);
  const TFrameFolder& folder = frames.Folder();

  TSampleFlag flag;
  TSampleFlagConnection connection(video.graph, flag);
  TMediaCaptureGraph capture_graph(video.graph);
  TCliStillWindow window;

  // Put the frame at TIME on screen, as the user would before pressing the button.
  capture_graph.Pause();
  flag.Clear();
  capture_graph.Seek(int64_t{*args.at_ms} * 10000);
  WaitForSample(window, flag);

  if (!RunStillCapture(window, capture_graph, flag, folder))
    throw TUserError{"the video could not be played"};
  WriteJpegFile(window.Still(args.pick), output.TempPath());
  output.Commit();
}

}  // namespace

int RunStillCommand(const std::vector<std::string>& args) {
  return RunCliCommand({"still", kStillUsage}, args, [&] { Still(ParseStillArgs(args)); });
}
