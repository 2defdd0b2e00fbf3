// Reading and writing single pixels of each pixel format as 0x00BBGGRR
// colours. Used by the format conversion, the BMP reader and the canvas;
// hot loops of their own should work on rows directly.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/palette.h"
#include "platform/types.h"

namespace platform_detail {

inline unsigned ReadIndex(const uint8_t* row, int x, int bits) {
  switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    default: return row[x];
  }
}

inline void WriteIndex(uint8_t* row, int x, int bits, unsigned index) {
  switch (bits) {
    case 1: {
      uint8_t bit = uint8_t(0x80 >> (x & 7));
      if (index & 1) row[x >> 3] |= bit; else row[x >> 3] &= uint8_t(~bit);
      break;
    }
    case 4:
      if (x & 1) row[x >> 1] = uint8_t((row[x >> 1] & 0xF0) | (index & 0x0F));
      else row[x >> 1] = uint8_t((row[x >> 1] & 0x0F) | ((index & 0x0F) << 4));
      break;
    default: row[x] = uint8_t(index); break;
  }
}

inline uint8_t Expand5(unsigned v) { return uint8_t((v << 3) | (v >> 2)); }
inline uint8_t Expand6(unsigned v) { return uint8_t((v << 2) | (v >> 4)); }

inline TColor EntryColor(const TPaletteEntry& e) { return RGB(e.peRed, e.peGreen, e.peBlue); }

// Colour of pixel x of a row with `bits` per pixel (15 means 5-5-5, 16 means
// 5-6-5). Indices beyond the table read as black.
inline TColor ReadColor(const uint8_t* row, int x, int bits,
                        const std::vector<TPaletteEntry>& colors) {
  switch (bits) {
    case 1:
    case 4:
    case 8: {
      unsigned index = ReadIndex(row, x, bits);
      return index < colors.size() ? EntryColor(colors[index]) : 0;
    }
    case 15: {
      unsigned v = unsigned(row[2 * x]) | (unsigned(row[2 * x + 1]) << 8);
      return RGB(Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31));
    }
    case 16: {
      unsigned v = unsigned(row[2 * x]) | (unsigned(row[2 * x + 1]) << 8);
      return RGB(Expand5((v >> 11) & 31), Expand6((v >> 5) & 63), Expand5(v & 31));
    }
    case 24: return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default: return RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
  }
}

// Maps colours to the nearest entry of a colour table (squared distance,
// first entry wins ties), remembering answers.
class NearestColorIndex {
 public:
  explicit NearestColorIndex(const std::vector<TPaletteEntry>& colors) : colors_(colors) {}
  unsigned operator()(TColor color) {
    auto it = cache_.find(color);
    if (it != cache_.end()) return it->second;
    int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    unsigned best = 0;
    int best_distance = 1 << 30;
    for (unsigned i = 0; i < colors_.size(); ++i) {
      int dr = colors_[i].peRed - r, dg = colors_[i].peGreen - g, db = colors_[i].peBlue - b;
      int distance = dr * dr + dg * dg + db * db;
      if (distance < best_distance) {
        best_distance = distance;
        best = i;
        if (distance == 0) break;
      }
    }
    cache_.emplace(color, best);
    return best;
  }

 private:
  const std::vector<TPaletteEntry>& colors_;
  std::unordered_map<TColor, unsigned> cache_;
};

// Writes a colour to pixel x of a row with `bits` per pixel (not indexed).
inline void WriteDirectColor(uint8_t* row, int x, int bits, TColor c) {
  unsigned r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  switch (bits) {
    case 15: {
      unsigned v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
      row[2 * x] = uint8_t(v);
      row[2 * x + 1] = uint8_t(v >> 8);
      break;
    }
    case 16: {
      unsigned v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
      row[2 * x] = uint8_t(v);
      row[2 * x + 1] = uint8_t(v >> 8);
      break;
    }
    case 24:
      row[3 * x] = uint8_t(b);
      row[3 * x + 1] = uint8_t(g);
      row[3 * x + 2] = uint8_t(r);
      break;
    default:
      row[4 * x] = uint8_t(b);
      row[4 * x + 1] = uint8_t(g);
      row[4 * x + 2] = uint8_t(r);
      row[4 * x + 3] = 0;
      break;
  }
}

}  // namespace platform_detail
