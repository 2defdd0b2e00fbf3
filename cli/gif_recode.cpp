// vaglo-cli gif recode IN.gif -o OUT.gif [--compression lzw|rle]: reads a GIF
// into the image model and writes it back.
#include <cstdio>
#include <string>

#include "cli/gif_cli_support.h"
#include "gif/gif_image.h"

namespace {

const char kUsage[] =
    "Usage: vaglo-cli gif recode IN.gif -o OUT.gif [--compression lzw|rle]\n"
    "Reads a GIF and writes it back (LZW by default).\n";

}  // namespace

int RunGifRecode(const std::vector<std::string>& args) {
  return gif_cli::RunCommand(kUsage, [&] {
    gif_cli::ArgWalker walker(args);
    std::string input, output;
    TCompressionMethod compression = cmLZW;
    while (!walker.Done()) {
      const std::string arg = walker.Take();
      if (arg == "--help" || arg == "-h") {
        std::fputs(kUsage, stdout);
        return;
      } else if (arg == "-o" || arg == "--output") {
        output = walker.Value(arg);
      } else if (arg == "--compression") {
        const std::string value = walker.Value(arg);
        if (value == "lzw") compression = cmLZW;
        else if (value == "rle") compression = cmRLE;
        else throw gif_cli::UsageError{"--compression takes lzw or rle, not '" + value + "'"};
      } else if (!arg.empty() && arg[0] == '-') {
        throw gif_cli::UsageError{"unknown option " + arg};
      } else if (input.empty()) {
        input = arg;
      } else {
        throw gif_cli::UsageError{"gif recode takes one input file"};
      }
    }
    if (input.empty()) throw gif_cli::UsageError{"gif recode needs an input file"};
    if (output.empty()) throw gif_cli::UsageError{"gif recode needs -o OUT.gif"};

    TGIFImage image;
    image.OnProgress = gif_cli::TerminalProgress();
    gif_cli::ReportWarningsOf(image, input);
    gif_cli::LoadGifFile(input, image);
    if (image.GetEmpty()) throw gif_cli::UserError{input + ": the file holds no frames"};
    image.CompressionMethod = compression;
    gif_cli::WriteFileSafely(output, [&](TStream* stream) { image.SaveToStream(stream); });
  });
}
