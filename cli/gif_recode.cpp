// vaglo-cli gif recode IN.gif -o OUT.gif [--compression lzw|rle]: reads a GIF
// into the image model and writes it back.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/closing_line.h"
#include "cli/gif_cli_support.h"
#include "cli/picture_output.h"
#include "gif/gif_image.h"
#include "gif/gif_messages.h"
#include "platform/gif_exception.h"

namespace {

const char kUsage[] =
    "Usage: vaglo-cli gif recode IN.gif -o OUT.gif [--compression lzw|rle]\n"
    "Reads a GIF and writes it back (LZW by default). IN.gif - reads standard\n"
    "input; -o - writes to standard output.\n";

// Names the first frame whose pixels use an index its colour table does not
// have: such a file reads, but cannot be written back as it is.
std::string IndexOutsideTable(TGIFImage& image) {
  // Frames are scanned in order and empty ones skipped. The largest pixel value of each frame is
  // compared with its ColorLimit: a frame 2 with a limit of 16 whose pixels reach 20 gives "frame
  // 2 uses colour index 20, outside its colour table of 16 entries".
  for (int i = 0; i < image.Frames->ItemCount(); ++i) {
    TGIFSubImage* frame = image.Frames->Frame(i);
    if (frame->IsEmptyFrame()) continue;
    const uint8_t* pixels = frame->Pixels.get();
    const uint8_t largest = *std::max_element(pixels, pixels + frame->PixelsSize);
    const int limit = frame->ColorLimit();
    if (largest >= limit)
      return "frame " + std::to_string(i) + " uses colour index " + std::to_string(largest) +
             ", outside its colour table of " + std::to_string(limit) + " entries";
  }
  // When no frame is found at fault, the library's own message is returned unchanged.
  return kMsgColorNotInTable;
}

}  // namespace

// Reads one GIF, sets the chosen compression and writes it back. The one write failure it can
// explain is reworded to name the frame and colour index at fault.
int RunGifRecode(const std::vector<std::string>& args) {
  return RunCliCommand(gif_cli::GifCommand("gif recode", kUsage), [&] {
    std::string output;
    TCompressionMethod compression = cmLZW;
    const std::vector<std::string> inputs = WalkArgs(
        args, [&](const std::string& arg, TArgWalker& walker) {
          if (arg == "-o" || arg == "--output") {
            output = walker.Value(arg);
          } else if (arg == "--compression") {
            const std::string value = walker.Value(arg);
            // Only the exact lower-case words are accepted; anything else is a usage error naming
            // the value.
            if (value == "lzw")
              compression = cmLZW;
            else if (value == "rle")
              compression = cmRLE;
            else
              throw TUsageError{"--compression: '" + value + "' is neither 'lzw' nor 'rle'"};
          } else {
            return false;
          }
          return true;
        });
    // The checks run in this order: no input, then more than one input, then no output.
    if (inputs.empty()) throw TUsageError{"gif recode needs an input file"};
    if (inputs.size() > 1) throw TUsageError{"gif recode takes one input file"};
    if (output.empty()) throw TUsageError{"gif recode needs -o OUT.gif"};
    const std::string& input = inputs[0];
    gif_cli::CheckOutputFile(output, inputs);
    CheckGifOutputName(output);

    TGIFImage image;
    image.OnProgress = gif_cli::TerminalProgress();
    const gif_cli::WarningReport warnings(image, input);
    // The pixel budget is derived from the input file's size in bytes.
    gif_cli::LoadGifFile(input, image, gif_cli::PixelBudgetFor(gif_cli::FileBytes(input)));
    if (image.GetEmpty()) throw TUserError{input + ": the file holds no frames"};
    // Set after loading, so the chosen method is the one used for saving, whatever the field held
    // after the load.
    image.CompressionMethod = compression;
    const int64_t bytes = gif_cli::WriteFileSafely(
        output,
        [&](TStream* stream) {
          try {
            image.SaveToStream(stream);
          } catch (const GIFException& e) {
            // This error is recognised only by its message text matching kMsgColorNotInTable;
            // every other GIFException is rethrown unchanged.
            if (std::strcmp(e.what(), kMsgColorNotInTable) == 0)
              throw TUserError{input + ": " + IndexOutsideTable(image)};
            throw;
          }
        },
        inputs);
    int frames = 0;
    int64_t centiseconds = 0;
    CountFrames(image, frames, centiseconds);
    PrintClosingLine(output, bytes, frames, centiseconds);
  });
}
