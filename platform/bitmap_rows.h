// A plain, non-owning view of a bitmap's rows for hot loops: the first
// (top) row, the distance in bytes between rows, the size and the bits per
// pixel. Nothing is checked; the view is valid until the bitmap it came
// from changes size or format, or is written through another TBitmap that
// shared its pixels.
#pragma once

#include <cstddef>
#include <cstdint>

template <class Byte>
struct BasicBitmapRows {
  Byte* top = nullptr;    // row 0, the top row
  ptrdiff_t stride = 0;   // bytes from one row to the next (a multiple of 4)
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;
  Byte* Row(int y) const { return top + ptrdiff_t(y) * stride; }
};

using BitmapRows = BasicBitmapRows<uint8_t>;
using ConstBitmapRows = BasicBitmapRows<const uint8_t>;

// Bytes in one row of Width pixels at Bits per pixel, padded to 4 bytes.
// Answers 0 for non-positive widths.
constexpr ptrdiff_t PaddedRowBytes(int Width, int Bits) {
  return Width <= 0 ? 0 : ((ptrdiff_t(Width) * Bits + 31) / 32) * 4;
}
