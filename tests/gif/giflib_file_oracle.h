// giflib as an independent oracle for the reader tests: encodes GIF files
// into memory and decodes them back, so the tests compare our reading with
// another implementation's. Test-only; never linked into the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace giflib_files {

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

struct Extension {
  int function = 0;                        // label: 0xF9, 0xFE, 0x01, 0xFF
  std::vector<std::vector<uint8_t>> blocks;  // first block = leader block
  bool operator==(const Extension&) const = default;
};

struct Frame {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  std::vector<Rgb> localMap;     // empty: no local table
  std::vector<uint8_t> pixels;   // width * height indices, display order
  std::vector<Extension> extensions;
};

struct File {
  int width = 0, height = 0;
  int colorResolution = 8;
  int background = 0;
  std::vector<Rgb> globalMap;    // empty: no global table
  std::vector<Frame> frames;
  std::vector<Extension> trailingExtensions;
  bool gif89 = false;
};

// Writes `file` with giflib's encoder. Colour maps must have 2^n entries.
std::vector<uint8_t> Encode(const File& file);

// Reads `bytes` with DGifSlurp. Throws std::runtime_error when giflib refuses.
File Decode(const std::vector<uint8_t>& bytes);

// Reads a file from disk.
std::vector<uint8_t> ReadFileBytes(const std::string& path);

}  // namespace giflib_files
