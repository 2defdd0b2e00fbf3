// A picture of known pixels for the tests of screen grabs, whichever
// display shows it.
#pragma once

#include <cstdint>
#include <vector>

// width x height pixels, 3 bytes each (blue, green, red), top row first:
// 16 colours in blocks, crossed by lines one pixel wide, so that a shift, a
// flip, a lost row or a blurred edge all show.
inline std::vector<uint8_t> KnownPicture(int width, int height) {
  std::vector<uint8_t> bgr(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int block = (x * 4 / width) + 4 * (y * 4 / height);
      uint8_t* p = &bgr[(size_t(y) * width + x) * 3];
      p[0] = uint8_t(block * 17);
      p[1] = uint8_t(255 - block * 13);
      p[2] = uint8_t((block * 71) & 0xff);
      if (x % 7 == 3 || y == x / 2) p[0] = p[1] = p[2] = uint8_t((x + y) & 1 ? 0 : 255);
    }
  }
  return bgr;
}
