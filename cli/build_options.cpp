/*
 * Reads the GIF-building options into TBuildArgs and derives the frame size from them.
 * TakeBuildOption matches one option name at a time, reads its value from the walker and
 * range-checks it; any name it does not know goes to TakeEditOption. CheckBuildArgs runs once all
 * arguments are read. ScaledSize turns --width and --height into a frame size for a given cropped
 * picture.
 */
#include "cli/build_options.h"

#include <algorithm>
#include <cmath>

#include "cli/byte_size.h"
#include "cli/cli_values.h"

const char kBuildOptionsUsage[] =
    "  -W, --width PX         width of the GIF in pixels, 1..16384; the height follows\n"
    "  --height PX            height of the GIF in pixels, 1..16384; the width follows\n"
    "                         (with both, the picture fits inside them)\n"
    "  --zoom PCT             or: zoom in percent, 5..500 (default 100)\n"
    "  --crop L,T,R,B         pixels cut from the left, top, right and bottom edges\n"
    "  --round-corners        round the frame corners off in white\n"
    "  --transparent-corners  round the frame corners off, leaving them transparent\n"
    "  --grayscale            256 greys instead of 256 optimised colours\n"
    "  --dither floyd|nearest dithering (default floyd)\n"
    "  --smaller-size         trade a little fidelity for size: each frame's changed\n"
    "                         part is reduced on its own, and colours within the\n"
    "                         tolerance of what is shown count as unchanged (the\n"
    "                         default stores only what changes too, but exactly)\n"
    "  --tolerance N          with --smaller-size (implied): a colour within N\n"
    "                         (0..255, largest channel difference) of what is\n"
    "                         shown counts as unchanged, and a pixel may keep the\n"
    "                         colour shown or take a nearby one when that adds\n"
    "                         little error; 0 is exact (default 4)\n"
    "  --lossy N              lossy LZW: a pixel may be coded as a colour within N\n"
    "                         (0..255) of its own; 0 is exact (default)\n"
    "  --max-size SIZE        the best picture that fits SIZE (1MB, 500k): tries\n"
    "                         your settings first, then raises the tolerance, then\n"
    "                         lossy coding, then shrinks the frames, and says what\n"
    "                         it chose\n";

namespace {

constexpr int kMaxSide = 16384;

// Parses one side for --width or --height; the bound is kMaxSide, the same 16384 the usage names.
int SideValue(const std::string& option, const std::string& text) {
  const auto side = ParseIntIn(text, 1, kMaxSide);
  if (!side) throw TUsageError{option + ": '" + text + "' is not a number of pixels from 1 to 16384"};
  return *side;
}

}  // namespace

bool TakeBuildOption(const std::string& arg, TArgWalker& walker, TBuildArgs& args) {
  if (arg == "-W" || arg == "--width") {
    args.width = SideValue(arg, walker.Value(arg));
  } else if (arg == "--height") {
    args.height = SideValue(arg, walker.Value(arg));
  } else if (arg == "--crop") {
    const std::string text = walker.Value(arg);
    // ParseIntList fails on an empty field or a value outside 0..999, so "10,,5,5" is rejected; a
    // list of any other length than four is rejected here.
    const auto crop = ParseIntList(text, 0, 999);
    if (!crop || crop->size() != 4) {
      throw TUsageError{"--crop: '" + text + "' is not four numbers L,T,R,B from 0 to 999"};
    }
    args.frame.crop_left = (*crop)[0];
    args.frame.crop_top = (*crop)[1];
    args.frame.crop_right = (*crop)[2];
    args.frame.crop_bottom = (*crop)[3];
  } else if (arg == "--zoom") {
    const std::string text = walker.Value(arg);
    const auto zoom = ParseIntIn(text, 5, 500);
    if (!zoom) throw TUsageError{"--zoom: '" + text + "' is not a percentage from 5 to 500"};
    args.frame.zoom_percent = *zoom;
  } else if (arg == "--round-corners") {
    args.frame.round_corners = true;
  } else if (arg == "--transparent-corners") {
    // Transparent corners also switch rounding on, so this option alone is enough.
    args.frame.round_corners = true;
    args.frame.transparent_corners = true;
  } else if (arg == "--grayscale") {
    args.frame.grayscale = true;
  } else if (arg == "--dither") {
    const std::string text = walker.Value(arg);
    if (text != "floyd" && text != "nearest") {
      throw TUsageError{"--dither: '" + text + "' is neither 'floyd' nor 'nearest'"};
    }
    // A later --dither overrides an earlier one; only "floyd" selects Floyd-Steinberg.
    args.frame.floyd_steinberg = text == "floyd";
  } else if (arg == "--smaller-size") {
    args.frame.smaller_size = true;
  } else if (arg == "--tolerance" || arg == "--lossy") {
    const std::string text = walker.Value(arg);
    const auto level = ParseIntIn(text, 0, 255);
    if (!level) throw TUsageError{arg + ": '" + text + "' is not a number from 0 to 255"};
    if (arg == "--lossy") {
      args.lossy = *level;
    } else {
      args.frame.tolerance = *level;
      // Giving a tolerance also switches smaller-size mode on, since tolerance only applies there.
      args.frame.smaller_size = true;
    }
  } else if (arg == "--max-size") {
    const std::string text = walker.Value(arg);
    args.max_size = ParseByteSize(text);
    if (!args.max_size) throw TUsageError{"--max-size: '" + text + "' is not a size such as 1MB, 2MiB, 500k or 100000"};
    // --max-size switches smaller-size mode on as well.
    args.frame.smaller_size = true;
  } else {
    // Anything not matched here goes to the edit options, and their answer decides whether the
    // argument was taken.
    return TakeEditOption(arg, walker, args.edits);
  }
  return true;
}

void CheckBuildArgs(const TBuildArgs& args) {
  // Zoom is compared with its default of 100, so an explicit --zoom 100 together with --width
  // passes.
  if ((args.width || args.height) && args.frame.zoom_percent != 100)
    throw TUsageError{"--zoom " + std::to_string(args.frame.zoom_percent) + " and --width/--height both set the size: give one"};
}

std::pair<int, int> ScaledSize(const TBuildArgs& args, int width, int height) {
  // Gives {0, 0} without a requested side or for a picture with no pixels, which also keeps the
  // divisions below from dividing by zero.
  if ((!args.width && !args.height) || width <= 0 || height <= 0) return {0, 0};
  // The scale that meets the width, the height, or the tighter of both.
  double scale = args.width ? double(args.width) / width : double(args.height) / height;
  // With both sides the smaller scale wins, so the picture fits. A 400x300 picture with --width
  // 200 --height 200 takes 0.5 from the width, not 0.667 from the height.
  if (args.width && args.height) scale = std::min(scale, double(args.height) / height);
  // A side keeps the requested number exactly when the scale came from it. The other side is
  // rounded and kept at least 1, so the example above gives 200 x 150.
  const auto side = [&](int given, int source) {
    return given && scale == double(given) / source ? given : std::max(1, int(std::lround(source * scale)));
  };
  return {side(args.width, width), side(args.height, height)};
}
