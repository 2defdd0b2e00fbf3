// vaglo-cli: turns video stretches into GIFs and inspects GIFs, without a window.
// Exit codes: 0 success, 1 a user error (one line on stderr), 2 bad usage,
// 128 + the signal's number when interrupted (see interrupt_cleanup.h).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/interrupt_cleanup.h"
#include "gif/gif_image.h"
#include "platform/jpeg/jpeg_image.h"

namespace {

const char kUsage[] =
    "Usage: vaglo-cli [--help] [--version] <command> [options]\n"
    "\n"
    "Commands:\n"
    "  convert VIDEO -o OUT.gif   a stretch of a video to an animated GIF\n"
    "  still VIDEO --at TIME -o OUT.jpg   one frame of a video to JPEG\n"
    "  record -o OUT.gif          the screen, a window or a region to an animated GIF\n"
    "  gif info FILE              describe a GIF file\n"
    "  gif frames FILE -o DIR     write each frame of a GIF as a picture\n"
    "  gif make -o OUT.gif IMAGE...   pictures to an animated GIF\n"
    "  gif recode IN.gif -o OUT.gif   read a GIF and write it back\n"
    "\n"
    "Run 'vaglo-cli <command> --help' for the options of a command.\n";

}  // namespace

int main(int argc, char** argv) {
  InstallInterruptCleanup();  // before any other thread starts
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(kUsage, argc < 2 ? stderr : stdout);
    return argc < 2 ? kExitUsage : kExitOk;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("vaglo-cli %s\n", VAGLO_VERSION);
    return kExitOk;
  }
  // The picture formats the commands read and write.
  InitializeGIFUnit();
  RegisterJPEGImageFormat();
  const std::string command = argv[1];
  const std::vector<std::string> rest(argv + 2, argv + argc);
  if (command == "gif") return RunGifCommand(rest);
  if (command == "convert") return RunConvertCommand(rest);
  if (command == "still") return RunStillCommand(rest);
  if (command == "record") return RunRecordCommand(rest);
  std::fprintf(stderr, "vaglo-cli: unknown command '%s' (see --help)\n", argv[1]);
  return kExitUsage;
}
