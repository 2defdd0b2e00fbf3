// The currency for pixels between layers: a view over rows that someone else owns
// (a bitmap, a decoded video frame, a frame's index rows). Nothing is copied,
// nothing is checked; a view is valid while its owner keeps the pixels unchanged
// in size and place. Crop is a sub-view; kernels take views and write views.
#pragma once

#include <cstddef>
#include <cstdint>

enum class TPixelLayout : uint8_t {
  Indexed8,  // one byte per pixel, an index into `palette`
  Gray8,     // one byte per pixel, a grey level
  Bgr24,     // blue, green, red
  Bgrx32,    // blue, green, red, unused
};

constexpr int PixelLayoutBytes(TPixelLayout layout) {
  switch (layout) {
    case TPixelLayout::Indexed8:
    case TPixelLayout::Gray8: return 1;
    case TPixelLayout::Bgr24: return 3;
    case TPixelLayout::Bgrx32: return 4;
  }
  return 0;
}

template <class Byte>
struct TBasicPixelView {
  TPixelLayout layout = TPixelLayout::Bgr24;
  int width = 0;
  int height = 0;
  ptrdiff_t stride = 0;       // bytes from row y to row y + 1 (may be negative)
  Byte* pixels = nullptr;     // row 0, the top row
  const uint32_t* palette = nullptr;  // Indexed8 only: 0x00RRGGBB entries
  int palette_size = 0;

  int PixelBytes() const { return PixelLayoutBytes(layout); }
  Byte* Row(int y) const { return pixels + ptrdiff_t(y) * stride; }
  bool Empty() const { return width <= 0 || height <= 0 || pixels == nullptr; }

  // The block at (x, y) of w x h pixels, clipped to this view; an empty view
  // when nothing is left.
  TBasicPixelView SubView(int x, int y, int w, int h) const {
    TBasicPixelView sub = *this;
    if (x < 0) { w += x; x = 0; }
    if (y < 0) { h += y; y = 0; }
    if (x + w > width) w = width - x;
    if (y + h > height) h = height - y;
    if (w <= 0 || h <= 0) {
      sub.width = sub.height = 0;
      return sub;
    }
    sub.width = w;
    sub.height = h;
    sub.pixels = Row(y) + ptrdiff_t(x) * PixelBytes();
    return sub;
  }
};

using TPixelView = TBasicPixelView<const uint8_t>;
using TMutablePixelView = TBasicPixelView<uint8_t>;

inline TPixelView AsConst(const TMutablePixelView& v) {
  return TPixelView{v.layout, v.width, v.height, v.stride, v.pixels, v.palette, v.palette_size};
}
