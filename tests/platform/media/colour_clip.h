// Clips whose truth is known: one RGB picture, converted to YCbCr with a
// chosen matrix, range, chroma siting and bit depth by FFmpeg's own scaler,
// stored losslessly (FFV1 in Matroska) with or without colour tags. A
// decoder that reads the clip's colours right gives back the picture, up to
// what the chroma subsampling and the levels lose.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_clips {

// 24-bit RGB, rows top to bottom, no padding.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// A picture with what decoders get wrong: saturated patches, smooth ramps
// of hue and lightness, and fine grey detail, softened as a lens would, or
// left pixel-sharp as a screen shows it.
RgbPicture TestPicture(int width, int height, bool lens = true);

struct ColourClipOptions {
  int width = 640;
  int height = 480;
  int pixel_format = 0;  // an AVPixelFormat (YCbCr, 8 or 10 bits)
  int matrix = 0;        // an AVColorSpace
  bool full_range = false;
  int chroma_location = 0;  // an AVChromaLocation; 0 (unspecified): centred
  bool tagged = true;       // stores matrix, range and siting in the file
  int frames = 2;
};

// Writes the clip of `picture` (scaled to nothing: sizes must match) to
// `path` (.mkv). Throws std::runtime_error naming the failing step.
void MakeColourClip(const std::string& path, const RgbPicture& picture,
                    const ColourClipOptions& options);

// Peak signal-to-noise ratio in dB of a 24-bit BGR picture (`stride` bytes
// a row) against the RGB one, over all three channels; 99 when equal.
double PsnrAgainst(const RgbPicture& truth, const uint8_t* bgr, int stride);

}  // namespace test_clips
