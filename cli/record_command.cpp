// vaglo-cli record: records the screen, a window or a region for a while and
// builds a GIF from the frames, with convert's build options, or keeps the
// recording as a lossless video.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "capture/frame_files.h"
#include "capture/screen_recording.h"
#include "cli/build_options.h"
#include "cli/command_output.h"
#include "cli/frame_list_build.h"
#include "cli/messages.h"
#include "cli/video_command.h"
#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "platform/screen/lossless_video_file.h"
#include "platform/screen/screen_source.h"
#include "platform/worker_pool.h"

namespace {

// The head of the record help: RunRecordCommand appends the shared build and edit option texts and
// then kRecordUsageEnd, so these options come first and the TIME note comes last.
const char kRecordUsage[] =
    "Usage: vaglo-cli record --screen|--region X,Y,W,H|--window ID --duration TIME -o OUT.gif "
    "[options]\n"
    "\n"
    "Records the screen, a region of it or one window and builds an animated GIF from\n"
    "the frames, each shown for as long as it was on the screen. Every frame is kept\n"
    "losslessly on disk as it arrives. With -o NAME.mkv the recording is kept as a\n"
    "lossless video (FFV1 in Matroska) instead.\n"
    "\n"
    "Options:\n"
    "  -o, --output FILE      the GIF (or .mkv video) to write (replaced only when complete)\n"
    "  --screen               the whole screen\n"
    "  --region X,Y,W,H       the rectangle of W x H pixels whose top left is X,Y\n"
    "  --window ID            one window, by its id (0x1e00007 or decimal, as xwininfo says)\n"
    "  --duration TIME        how long to record\n"
    "  --fps N                frames a second, 1..60 (default 25)\n"
    "  --pointer              draw the mouse pointer into the frames\n"
    "  --frames-dir DIR       keep the frame files in DIR (default: a private\n"
    "                         temporary folder, removed afterwards); one run at a time\n";
const char kRecordUsageEnd[] =
    "\n"
    "TIME is seconds (12.5) or H:MM:SS.T.\n";

// ParseRecordArgs fills this in. area stays empty until one area option sets it, the parser holds
// fps to 1..60, and build takes every option this command does not handle itself.
struct TRecordArgs {
  std::optional<TScreenArea> area;
  int32_t duration_ms = 0;
  int fps = 25;
  bool pointer = false;
  std::string output;
  std::string frames_dir;
  TBuildArgs build;
};

// Each of the four numbers must lie in 0..65535, and W and H must not be 0. "10,20,640,480" gives
// a 640x480 region at 10,20, while "10,20,0,5" and "10,20,640" are refused.
TScreenArea RegionOf(const std::string& text) {
  const auto numbers = ParseIntList(text, 0, 65535);
  if (!numbers || numbers->size() != 4 || (*numbers)[2] == 0 || (*numbers)[3] == 0) {
    throw TUsageError{"--region: '" + text + "' is not X,Y,W,H (W and H at least 1)"};
  }
  TScreenArea area;
  area.kind = TScreenArea::TKind::Region;
  area.x = (*numbers)[0];
  area.y = (*numbers)[1];
  area.width = (*numbers)[2];
  area.height = (*numbers)[3];
  return area;
}

TScreenArea WindowOf(const std::string& text) {
  TScreenArea area;
  area.kind = TScreenArea::TKind::Window;
  size_t used = 0;
  try {
    // Base 0 reads 0x-prefixed hex, a leading 0 as octal, or decimal. stoull throws when there are
    // no digits or the value is out of range, and that case also ends in the error below.
    area.window = std::stoull(text, &used, 0);
  } catch (const std::exception&) {
    used = 0;
  }
  // used must cover the whole text, so "0x1e00007z" stops at the z and is refused. A window id of
  // 0 is refused too.
  if (used == 0 || used != text.size() || area.window == 0) {
    throw TUsageError{"--window: '" + text + "' is not a window id such as 0x1e00007"};
  }
  return area;
}

TRecordArgs ParseRecordArgs(const std::vector<std::string>& arguments) {
  TRecordArgs args;
  // Any second area option is refused, even the same option given twice.
  const auto set_area = [&](const std::string& option, TScreenArea area) {
    if (args.area) throw TUsageError{option + ": choose one of --screen, --region and --window"};
    args.area = area;
  };
  bool has_duration = false;
  const std::vector<std::string> positionals = WalkArgs(arguments, [&](const std::string& arg, TArgWalker& walker) {
    if (arg == "-o" || arg == "--output") {
      args.output = walker.Value(arg);
    } else if (arg == "--screen") {
      set_area(arg, TScreenArea{});
    } else if (arg == "--region") {
      set_area(arg, RegionOf(walker.Value(arg)));
    } else if (arg == "--window") {
      set_area(arg, WindowOf(walker.Value(arg)));
    } else if (arg == "--duration") {
      const std::string text = walker.Value(arg);
      const auto duration = ParseTimeMs(text);
      // A zero or negative time is refused, so a parsed duration_ms is always above 0.
      // has_duration records that the option was seen.
      if (!duration || *duration <= 0)
        throw TUsageError{"--duration: '" + text + "' is not a time above 0"};
      args.duration_ms = *duration;
      has_duration = true;
    } else if (arg == "--fps") {
      args.fps = walker.IntValue(arg, 1, 60);
    } else if (arg == "--pointer") {
      args.pointer = true;
    } else if (arg == "--frames-dir") {
      args.frames_dir = walker.Value(arg);
    } else {
      // Options this command does not know go to the shared build options. The answer from
      // TakeBuildOption tells WalkArgs whether the argument was taken.
      return TakeBuildOption(arg, walker, args.build);
    }
    return true;
  });
  // These checks run after the whole walk, so option order does not matter, and a stray argument
  // is reported before a missing option.
  if (!positionals.empty()) throw TUsageError{"unexpected argument '" + positionals[0] + "'"};
  if (!args.area) throw TUsageError{"record needs --screen, --region X,Y,W,H or --window ID"};
  if (!has_duration) throw TUsageError{"record needs --duration TIME"};
  if (args.output.empty()) throw TUsageError{"record needs -o OUT.gif"};
  CheckBuildArgs(args.build);
  return args;
}

bool EndsWith(const std::string& text, const std::string& end) {
  // The size test comes first because, for a text shorter than end, the compare's start position
  // would wrap around. The match is case-sensitive, so "out.MKV" takes the GIF path.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Writes the recorded frames, at their times, into a lossless video.
void WriteVideo(const TFrameList& frames, int width, int height, const std::string& path) {
  TLosslessVideoFile video(path, width, height);
  TBitmap picture;
  for (const TFrameEntry& frame : frames.frames) {
    ReadFrameFile(frame.file_name, picture);
    // Rounds source_time times 1000 to the nearest integer: 0.0404 gives 40.4 + 0.5 = 40.9, which
    // truncates to 40.
    video.Add(picture.View(), static_cast<int64_t>(frame.source_time * 1000 + 0.5));
  }
  video.Finish();
}

void Record(const TRecordArgs& args) {
  InitializeGIFUnit();
  TCommandOutput output(args.output);  // fails before any work when the target cannot be written
  // The frame folder is ready, and a named folder is locked, before the source opens, so a busy
  // folder fails before anything is recorded.
  const TCommandFrameFolder frames(args.frames_dir);

  TScreenOptions options;
  options.area = *args.area;
  options.frames_per_second = args.fps;
  options.pointer = args.pointer;
  const std::unique_ptr<TScreenSource> source = OpenScreenSource(options);
  const int width = source->Width(), height = source->Height();
  TScreenRecording recording(*source, frames.Folder(), args.fps);
  // The list names frame files inside frames.Folder(), which lives until Record returns.
  TFrameList list = recording.Run(args.duration_ms);
  const TRecordingStatus status = recording.Status();
  char said[128];
  std::snprintf(said, sizeof said, "recorded %d frames of %dx%d in %.2f s, %d dropped", status.frames, width, height,
                status.recorded_ms / 1000.0, status.dropped);
  PrintNote(said);
  // The note is printed first, so the counts, dropped frames included, show even when the
  // recording is empty.
  if (list.frames.empty()) throw TUserError{"the recording holds no frame"};

  // A .mkv output skips the GIF build, so the build and edit options go unused. The video is
  // written to the temporary path, and only Commit puts it at the target.
  if (EndsWith(args.output, ".mkv")) {
    WriteVideo(list, width, height, output.TempPath());
    output.Commit();
    return;
  }
  // Speed and order are copied from the edit options into the list itself before the build.
  list.speed_percent = args.build.edits.speed_percent;
  list.order = args.build.edits.order;
  TWorkerPool workers(TWorkerPool::FrameThreads());
  TProgressBar bar;
  // 1000 / args.fps is an integer frame time in milliseconds: 25 fps gives 40, 60 fps gives 16
  // (16.67 truncated), and 1 fps gives 1000.
  BuildFrameListToFile(list, args.build, 1000 / args.fps, width, height, output, workers, bar);
}

}  // namespace

int RunRecordCommand(const std::vector<std::string>& args) {
  // Built once, on the first call, and kept, because RunCliCommand receives a pointer into it.
  static const std::string usage = std::string(kRecordUsage) + kBuildOptionsUsage + kEditOptionsUsage + kRecordUsageEnd;
  // Parsing runs inside the lambda, so a TUsageError from ParseRecordArgs reaches RunCliCommand
  // like any error from the recording.
  return RunCliCommand({"record", usage.c_str()}, [&] { Record(ParseRecordArgs(args)); });
}
