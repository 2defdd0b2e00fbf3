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
  return RunCliCommand(gif_cli::GifCommand(kUsage), args, [&] {
    std::string output;
    TCompressionMethod compression = cmLZW;
    const std::vector<std::string> inputs = gif_cli::WalkArgs(
        args, 1, "gif recode takes one input file",
        [&](const std::string& arg, TArgWalker& walker) {
          if (arg == "-o" || arg == "--output") {
            output = walker.Value(arg);
          } else if (arg == "--compression") {
            const std::string value = walker.Value(arg);
            if (value == "lzw")
              compression = cmLZW;
            else if (value == "rle")
              compression = cmRLE;
            else
              throw TUsageError{"--compression takes lzw or rle, not '" + value + "'"};
          } else {
            return false;
          }
          return true;
        });
    if (inputs.empty()) throw TUsageError{"gif recode needs an input file"};
    if (output.empty()) throw TUsageError{"gif recode needs -o OUT.gif"};
    const std::string& input = inputs[0];
    gif_cli::CheckOutputFile(output, inputs);

    TGIFImage image;
    image.OnProgress = gif_cli::TerminalProgress();
    gif_cli::ReportWarningsOf(image, input);
    gif_cli::LoadGifFile(input, image);
    if (image.GetEmpty()) throw TUserError{input + ": the file holds no frames"};
    image.CompressionMethod = compression;
    gif_cli::WriteFileSafely(output, [&](TStream* stream) { image.SaveToStream(stream); }, inputs);
  });
}
