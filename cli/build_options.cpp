#include "cli/build_options.h"

#include "cli/cli_values.h"
#include "cli/size_search.h"

const char kBuildOptionsUsage[] =
    "  --crop L,T,R,B         pixels cut from the left, top, right and bottom edges\n"
    "  --zoom PCT             zoom in percent, 5..500 (default 100)\n"
    "  --round-corners        round the frame corners off in white\n"
    "  --grayscale            256 greys instead of 256 optimised colours\n"
    "  --dither floyd|nearest dithering (default floyd)\n"
    "  --smaller-size         store each frame as the part that changed on the\n"
    "                         picture shown so far\n"
    "  --tolerance N          with --smaller-size (implied): a colour within N\n"
    "                         (0..255, largest channel difference) of what is\n"
    "                         shown counts as unchanged, and a pixel may keep the\n"
    "                         colour shown or take a nearby one when that adds\n"
    "                         little error; 0 is exact (default 4)\n"
    "  --lossy N              lossy LZW: a pixel may be coded as a colour within N\n"
    "                         (0..255) of its own; 0 is exact (default)\n"
    "  --max-size SIZE        the best picture that fits SIZE bytes (2M, 500k):\n"
    "                         raises the tolerance, then lossy coding, then shrinks\n"
    "                         the frames, and says what it chose\n";

bool TakeBuildOption(const std::string& arg, TArgWalker& walker, TBuildArgs& args) {
  if (arg == "--crop") {
    const std::string text = walker.Value(arg);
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
    args.frame.zoom_text = std::to_string(*zoom);
  } else if (arg == "--round-corners") {
    args.frame.round_corners = true;
  } else if (arg == "--grayscale") {
    args.frame.grayscale = true;
  } else if (arg == "--dither") {
    const std::string text = walker.Value(arg);
    if (text != "floyd" && text != "nearest") {
      throw TUsageError{"--dither: '" + text + "' is neither 'floyd' nor 'nearest'"};
    }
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
      args.frame.smaller_size = true;
    }
  } else if (arg == "--max-size") {
    const std::string text = walker.Value(arg);
    args.max_size = ParseByteSize(text);
    if (!args.max_size)
      throw TUsageError{"--max-size: '" + text + "' is not a size such as 2M, 500k or 100000"};
    args.frame.smaller_size = true;
  } else {
    return TakeEditOption(arg, walker, args.edits);
  }
  return true;
}
