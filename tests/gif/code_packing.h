// A plain reference for the tests: packs (code, width) pairs least significant bit first and
// cuts the bytes into sub-blocks, as image data carries them.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

inline std::vector<uint8_t> PackImageData(int minCodeSize,
                                          const std::vector<std::pair<int, int>>& codes) {
  std::vector<uint8_t> raw;
  uint64_t bucket = 0;
  int bits = 0;
  for (auto [code, width] : codes) {
    bucket |= static_cast<uint64_t>(code) << bits;
    bits += width;
    while (bits >= 8) {
      raw.push_back(static_cast<uint8_t>(bucket));
      bucket >>= 8;
      bits -= 8;
    }
  }
  if (bits > 0) raw.push_back(static_cast<uint8_t>(bucket));
  std::vector<uint8_t> out{static_cast<uint8_t>(minCodeSize)};
  for (size_t i = 0; i < raw.size(); i += 255) {
    const size_t n = std::min<size_t>(255, raw.size() - i);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), raw.begin() + i, raw.begin() + i + n);
  }
  out.push_back(0);
  return out;
}
