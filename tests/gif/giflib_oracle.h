// giflib as an independent GIF reader for the tests: decodes bytes from memory into frames of
// colour indices (rows in display order), their tables and their extensions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct GiflibFrame {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  std::vector<uint8_t> pixels;
  std::vector<std::array<uint8_t, 3>> localColors;
  int delay = -1;        // from a graphic control block, -1 without one
  int transparent = -1;  // -1 when none
  int disposal = -1;
};

struct GiflibImage {
  int width = 0, height = 0;
  std::vector<std::array<uint8_t, 3>> globalColors;
  std::vector<GiflibFrame> frames;
  int loopCount = -1;  // from a NETSCAPE2.0 block, -1 without one
  std::vector<std::string> comments;
};

using GiflibPicture = std::vector<std::array<uint8_t, 3>>;  // RGB, rows top to bottom

// What a viewer shows after each frame: the frame drawn over the picture left
// before (transparent pixels let it through), then disposed of as its control
// block says; restoring to the background leaves black, as nothing is painted.
std::vector<GiflibPicture> ShownAfterEachFrame(const GiflibImage& gif);

// A picture as 3-byte blue, green, red pixels, as the bitmaps hold them.
std::vector<uint8_t> BgrOf(const GiflibPicture& picture);

// Throws std::runtime_error carrying giflib's error text when giflib refuses the data.
GiflibImage DecodeWithGiflib(const std::vector<uint8_t>& bytes);

// Encodes one frame with giflib (EGifPutLine), for comparisons.
std::vector<uint8_t> EncodeWithGiflib(int width, int height, int depth,
                                      const std::vector<uint8_t>& pixels, bool interlaced);
