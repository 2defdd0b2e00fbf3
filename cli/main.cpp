// vaglo-cli: turns video stretches into GIFs and inspects GIFs, without a window.
// Exit codes: 0 success, 1 a user error (one line on stderr), 2 bad usage,
// 128 + the signal's number when interrupted (see interrupt_cleanup.h).
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/heap_reuse.h"
#include "cli/interrupt_cleanup.h"
#include "cli/standard_output.h"
#include "cli/messages.h"
#include "gif/gif_image.h"
#include "platform/jpeg/jpeg_image.h"
#include "platform/png/png_image.h"

namespace {

// Printed for -h or --help before a command. The exit statuses listed match kExitOk and kExitUsage
// in Run and the 128 + signal exit on interrupt.
const char kUsage[] =
    "Usage: vaglo-cli [-q|-v] [--help] [-V|--version] <command> [options]\n"
    "\n"
    "Commands:\n"
    "  convert VIDEO -o OUT.gif   a stretch of a video to an animated GIF\n"
    "  still VIDEO --at TIME -o OUT.jpg   one frame of a video to JPEG, PNG or BMP\n"
    "  record -o OUT.gif          the screen, a window or a region to an animated GIF\n"
    "  gif info FILE              describe a GIF file\n"
    "  gif frames FILE -o DIR     write each frame of a GIF as a picture\n"
    "  gif make -o OUT.gif IMAGE...   pictures (PNG, BMP, JPEG) to an animated GIF\n"
    "  gif recode IN.gif -o OUT.gif   read a GIF and write it back\n"
    "\n"
    "Options:\n"
    "  -q, --quiet     no progress bar, notes or warnings: errors only\n"
    "  -v, --verbose   say what is done at each step\n"
    "  -V, --version   print the version\n"
    "  -h, --help      print this help\n"
    "\n"
    "Run 'vaglo-cli <command> --help' for the options of a command. Options take\n"
    "their value as the next argument or after '=' (--fps=10); '--' ends the\n"
    "options; '-' as a file is standard input or output.\n"
    "\n"
    "Examples:\n"
    "  vaglo-cli convert clip.mp4 -o clip.gif --start 2 --end 5 --fps 10 --width 480\n"
    "      a GIF 480 pixels wide of the 3 seconds from 0:02 to 0:05, 10 frames a second\n"
    "  vaglo-cli convert screen.mkv -o screen.gif --max-size 1MB\n"
    "      a screen recording in the best GIF of at most 1 MB\n"
    "  vaglo-cli convert clip.mp4 -o hello.gif --end 5 --caption \"Hello\"\n"
    "      the first 5 seconds with a caption on every frame\n"
    "  vaglo-cli still clip.mp4 --at 2.5 -o frame.png\n"
    "      the frame at 2.5 seconds as a PNG picture\n"
    "\n"
    "Exit status:\n"
    "  0    success\n"
    "  1    an error in the input, the output or the work (one line on stderr)\n"
    "  2    bad usage: an unknown option or a value out of range\n"
    "  129  stopped by SIGHUP (130: SIGINT, Ctrl-C; 143: SIGTERM); the unfinished\n"
    "       output and the frame files were removed\n";

}  // namespace

namespace {

// Handles the options that come before the command name, then hands the remaining arguments to the
// matching command and returns its exit code.
int Run(int argc, char** argv) {
  // Options before the command apply to it: -q, -v; --help and --version answer at once.
  int first = 1;
  // The scan stops at the first argument that is not a global option, which is taken as the
  // command. Help and version answer at once even if a command follows, and between -q and -v the
  // last one given wins.
  for (; first < argc; ++first) {
    const std::string arg = argv[first];
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return kExitOk;
    }
    if (arg == "-V" || arg == "--version") {
      PrintVersion();
      return kExitOk;
    }
    if (arg == "-q" || arg == "--quiet") {
      SetVerbosity(TVerbosity::Quiet);
    } else if (arg == "-v" || arg == "--verbose") {
      SetVerbosity(TVerbosity::Verbose);
    } else {
      break;
    }
  }
  // For example, "vaglo-cli -v" with nothing after it ends here with a usage error.
  if (first >= argc) {
    PrintError("a command is needed: convert, still or gif (see 'vaglo-cli --help')");
    return kExitUsage;
  }
  // The picture formats the commands read and write.
  InitializeGIFUnit();
  // The formats are registered before dispatch, so every command can read and write JPEG and PNG.
  RegisterJPEGImageFormat();
  RegisterPNGImageFormat();
  const std::string command = argv[first];
  // Holds only what follows the command name; the global options and the command name are left
  // out.
  const std::vector<std::string> rest(argv + first + 1, argv + argc);
  // An unknown command falls through to a usage error naming it.
  if (command == "gif") return RunGifCommand(rest);
  if (command == "convert") return RunConvertCommand(rest);
  if (command == "still") return RunStillCommand(rest);
  if (command == "record") return RunRecordCommand(rest);
  PrintError("unknown command '" + command + "' (see 'vaglo-cli --help')");
  return kExitUsage;
}

}  // namespace

// Both set-up calls come before Run, which starts any worker threads. Run's exit code then passes
// through FinishStandardOutput, whose result is the process's status.
int main(int argc, char** argv) {
  KeepFreedMemoryForReuse();  // before any other thread starts
  InstallInterruptCleanup();  // before any other thread starts
  return FinishStandardOutput(Run(argc, argv));
}
