// vaglo-cli gif make -o OUT.gif [options] IMAGE...: pictures (PNG, BMP, JPEG) to an
// animation through the GIF library: each picture becomes a frame with its
// own colour table, the first frame carries the loop extension and every
// frame a graphic control extension with the delay.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/closing_line.h"
#include "cli/gif_cli_support.h"
#include "cli/picture_size.h"
#include "cli/picture_output.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "platform/picture.h"

namespace {

// The defaults named here (delay 25, loop 0, bits 8, optimized, floyd, lzw) are repeated as the
// starting values in RunGifMake, so a change to one needs the same change in the other.
const char kUsage[] =
    "Usage: vaglo-cli gif make -o OUT.gif [options] IMAGE...\n"
    "Makes an animated GIF of the pictures (PNG, BMP or JPEG), one frame each, in\n"
    "the order given.\n"
    "\n"
    "Options:\n"
    "  -o, --output FILE   the GIF to write; - writes it to standard output\n"
    "  --delay CS          delay of every frame in hundredths of a second (default 25)\n"
    "  --loop N            loop count, 0 = forever (default 0)\n"
    "  --reduce keep|system20|halftone|gray4|bw|gray256|websafe|optimized|optimized-system\n"
    "                      how the colours are reduced (default optimized)\n"
    "  --dither nearest|floyd|stucki|sierra|jajuni|stevenson-arce|burkes\n"
    "                      how the reduced colours are dithered (default floyd)\n"
    "  --bits N            colour bits of the optimized palette, 1..8 (default 8)\n"
    "  --compression lzw|rle   (default lzw)\n"
    "  -q, --quiet         errors only\n"
    "  -v, --verbose       say what was made\n";

// Bytes a pixel takes: the frame's colour index, held until the file is
// written; and, for the one picture being turned into a frame, the decoded
// 24-bit picture and the reduction's work.
constexpr int64_t kHeldBytesPerPixel = 1;
// Only the largest picture's work bytes are counted, because pictures are decoded and turned into
// frames one at a time. For example, a 1920x1080 picture of 2,073,600 pixels holds 2,073,600 bytes
// as a frame and needs 8,294,400 bytes while it is converted.
constexpr int64_t kWorkBytesPerPixel = 4;

// Refuses, before any picture is decoded, pictures whose frames would not
// fit the memory budget. Pictures whose size the header does not tell are
// counted when they are loaded.
class TPictureBudget {
 public:
  // Adds one picture and checks the running total of held bytes plus the largest work so far. For
  // example, pictures of 1,000,000 and then 3,000,000 pixels give 4,000,000 held plus 12,000,000
  // work, so 16,000,000 is tested. The message shifts that right by 20, which gives whole MiB
  // rounded down, here 15.
  void Add(const std::string& input, int64_t pixels) {
    held_ += pixels * kHeldBytesPerPixel;
    largest_ = std::max(largest_, pixels * kWorkBytesPerPixel);
    // The check runs after each addition, so the error names the first picture that takes the
    // total over the budget.
    if (held_ + largest_ > gif_cli::kPixelBudget) {
      throw TUserError{input + ": the pictures up to this one need " + std::to_string((held_ + largest_) >> 20) +
                       " MB to become frames, more than " + gif_cli::BudgetText(gif_cli::kPixelBudget) +
                       "; use fewer or smaller pictures"};
    }
  }

 private:
  // Sum over every picture added so far.
  int64_t held_ = 0;
  // Work bytes of the biggest picture added so far, not a sum.
  int64_t largest_ = 0;
};

// A linear search in which the first entry equal to `value` wins. An unknown value raises
// TUsageError listing every name in table order, for example "--compression: 'zip' is not one of
// lzw, rle".
template <typename T>
T Lookup(const std::string& option, const std::string& value, const std::vector<std::pair<const char*, T>>& table) {
  for (const auto& [name, result] : table)
    if (value == name) return result;
  std::string names;
  // A separator comes before every name but the first, so no comma trails the list.
  for (const auto& entry : table) names += std::string(names.empty() ? "" : ", ") + entry.first;
  throw TUsageError{option + ": '" + value + "' is not one of " + names};
}

}  // namespace

// Reads the options and checks them, refuses pictures over the memory budget, then makes each
// picture a frame in argument order, writes the file and prints the closing line.
int RunGifMake(const std::vector<std::string>& args) {
  return RunCliCommand(gif_cli::GifCommand("gif make", kUsage), [&] {
    std::string output;
    // These starting values are the defaults that kUsage states.
    int delay = 25, loop = 0, bits = 8;
    TReductionMethod reduction = crOptimized;
    TDitherMethod dither = dtFloydSteinberg;
    TCompressionMethod compression = cmLZW;
    // The callback returns true for each option it took and false for anything else, which it
    // leaves to WalkArgs.
    const std::vector<std::string> inputs =
        WalkArgs(args, [&](const std::string& arg, TArgWalker& walker) {
          if (arg == "-o" || arg == "--output") {
            output = walker.Value(arg);
          } else if (arg == "--delay") {
            // The range 0..65535 lets the uint16_t cast at the frame's control extension keep the
            // value unchanged; --loop gets the same range for its cast.
            delay = walker.IntValue(arg, 0, 65535);
          } else if (arg == "--loop") {
            loop = walker.IntValue(arg, 0, 65535);
          } else if (arg == "--bits") {
            // Accepts 1..8 only; outside values are refused by IntValue.
            bits = walker.IntValue(arg, 1, 8);
          } else if (arg == "--reduce") {
            reduction = Lookup<TReductionMethod>(arg, walker.Value(arg),
                                                 {{"keep", crKeepTrueColor},
                                                  {"system20", crSystem20},
                                                  {"halftone", crSystemHalftone},
                                                  {"gray4", crSystemGray4},
                                                  {"bw", crBlackWhite},
                                                  {"gray256", crGray256},
                                                  {"websafe", crWebSafe216},
                                                  {"optimized", crOptimized},
                                                  {"optimized-system", crOptimizedWithSystem}});
          } else if (arg == "--dither") {
            dither = Lookup<TDitherMethod>(arg, walker.Value(arg),
                                           {{"nearest", dtNearest},
                                            {"floyd", dtFloydSteinberg},
                                            {"stucki", dtStucki},
                                            {"sierra", dtSierra},
                                            {"jajuni", dtJarvisJudiceNinke},
                                            {"stevenson-arce", dtStevensonArce},
                                            {"burkes", dtBurkes}});
          } else if (arg == "--compression") {
            compression = Lookup<TCompressionMethod>(arg, walker.Value(arg),
                                                     {{"lzw", cmLZW}, {"rle", cmRLE}});
          } else {
            return false;
          }
          return true;
        });
    // Both required arguments are checked before any file is touched.
    if (output.empty()) throw TUsageError{"gif make needs -o OUT.gif"};
    if (inputs.empty()) throw TUsageError{"gif make needs at least one IMAGE"};
    gif_cli::CheckOutputFile(output, inputs);
    CheckGifOutputName(output);
    // A first pass that uses only the headers. Pictures whose size ReadPictureSize cannot tell,
    // such as PNG, are skipped here and counted by `loaded`.
    TPictureBudget sized;
    for (const std::string& input : inputs) {
      // Multiplies in 64 bits: a 50000x50000 picture is 2,500,000,000 pixels, which would overflow
      // int.
      if (const auto size = ReadPictureSize(input)) sized.Add(input, int64_t{size->width} * size->height);
    }
    // A fresh budget for the second pass: every picture is counted again at its decoded size,
    // independently of what `sized` accepted.
    TPictureBudget loaded;

    // The reduction, dither, bits and compression settings are placed on the image before any
    // frame is added.
    TGIFImage animation;
    animation.ReductionMethod = reduction;
    animation.DitherMethod = dither;
    animation.QuantizeBits = bits;
    animation.CompressionMethod = compression;
    animation.OnProgress = gif_cli::TerminalProgress();
    const gif_cli::WarningReport warnings(animation, output);
    for (const std::string& input : inputs) {
      TPicture picture;
      try {
        // Load errors are rewrapped with the file's name so the user sees which picture failed.
        picture.LoadFromFile(input);
      } catch (const std::exception& e) {
        throw TUserError{input + ": " + e.what()};
      }
      // A picture with no graphic, or an empty one, is refused before it is counted or added.
      if (picture.Graphic() == nullptr || picture.Graphic()->Empty())
        throw TUserError{input + ": the picture is empty"};
      // Counted after decoding but before AddFrame, so a picture over the budget never becomes a
      // frame.
      loaded.Add(input, int64_t{picture.Width()} * picture.Height());
      int index;
      try {
        // AddFrame's errors are rewrapped the same way, naming the picture; the returned index
        // locates the new frame.
        index = animation.AddFrame(picture.Graphic());
      } catch (const std::exception& e) {
        throw TUserError{input + ": " + e.what()};
      }
      TGIFSubImage* frame = animation.Frames->Frame(index);
      // Only the first frame carries the loop extension; a RepeatCount of 0 means loop forever, as
      // the usage states.
      if (index == 0) {
        auto* loopExtension = new TGIFAppExtNSLoop(frame);
        loopExtension->RepeatCount = static_cast<uint16_t>(loop);
        frame->ExtensionBlocks->Append(loopExtension);
      }
      // A transparent picture's frame already has its control extension.
      TGIFGraphicControlExtension* control = frame->ControlExtension;
      // A control extension is created only when the frame has none, so each frame ends with
      // exactly one carrying the delay.
      if (control == nullptr) {
        control = new TGIFGraphicControlExtension(frame);
        frame->ExtensionBlocks->Append(control);
      }
      // Every frame gets the same delay.
      control->SetDelayCentiseconds(static_cast<uint16_t>(delay));
    }
    const int64_t bytes =
        gif_cli::WriteFileSafely(output, [&](TStream* stream) { animation.SaveToStream(stream); }, inputs);
    int frames = 0;
    int64_t centiseconds = 0;
    // Fills the frame count and the total delay for the closing line from the image as it was
    // written.
    CountFrames(animation, frames, centiseconds);
    PrintClosingLine(output, bytes, frames, centiseconds);
  });
}
