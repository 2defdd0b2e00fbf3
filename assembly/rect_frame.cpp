#include "assembly/rect_frame.h"

#include <algorithm>
#include <array>

namespace {

uint32_t ShownColour(const uint8_t* bgr) {
  return (uint32_t{bgr[2]} << 16) | (uint32_t{bgr[1]} << 8) | bgr[0];
}

int SquaredDistance(uint32_t a, uint32_t b) {
  int sum = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    sum += d * d;
  }
  return sum;
}

// Frees one of 256 used entries: the least used one is mapped onto the entry
// nearest in colour.
void FreeOneEntry(const std::array<int64_t, 256>& uses, const std::array<uint32_t, 256>& colours,
                  std::array<int, 256>& map) {
  int rare = 0;
  for (int k = 1; k < 256; ++k)
    if (uses[k] < uses[rare]) rare = k;
  int nearest = rare == 0 ? 1 : 0;
  for (int k = 0; k < 256; ++k) {
    if (k != rare && SquaredDistance(colours[k], colours[rare]) <
                         SquaredDistance(colours[nearest], colours[rare]))
      nearest = k;
  }
  map[rare] = nearest;
}

// Whether a pixel of the box x0..x1, y0..y1 is left to the canvas (flag 0).
bool HidesInside(const std::vector<uint8_t>& flags, int width, int x0, int x1, int y0, int y1) {
  for (int y = y0; y <= y1; ++y) {
    const uint8_t* f = flags.data() + size_t(y) * size_t(width);
    for (int x = x0; x <= x1; ++x)
      if (!f[x]) return true;
  }
  return false;
}

}  // namespace

void MakeRectFrame(TPixelView reduced, int left, int top, const TFrameChange* change,
                   TMutablePixelView shown, TRectFrame& out) {
  std::array<uint32_t, 256> colours{};
  for (int k = 0; k < reduced.palette_size && k < 256; ++k) colours[k] = reduced.palette[k];

  // Which pixels are drawn, their bounds and how often each entry is used. The
  // drawn flag goes into out.pixels for now: 1 drawn, 0 left to the canvas.
  const int width = reduced.width, height = reduced.height;
  out.pixels.resize(size_t(width) * size_t(height));
  std::array<int64_t, 256> uses{};
  int x0 = width, x1 = -1, y0 = height, y1 = -1;
  for (int y = 0; y < height; ++y) {
    const uint8_t* r = reduced.Row(y);
    const uint8_t* s = shown.Row(top + y) + 3 * left;
    uint8_t* d = out.pixels.data() + size_t(y) * size_t(width);
    for (int x = 0; x < width; ++x) {
      const bool drawn =
          !change || (change->Changed(x, y) && colours[r[x]] != ShownColour(s + 3 * x));
      d[x] = drawn;
      if (!drawn) continue;
      ++uses[r[x]];
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = y;
    }
  }
  if (y1 < 0) {
    out.left = out.top = out.width = out.height = 0;
    out.pixels.clear();
    out.colours.clear();
    out.transparent_index = -1;
    return;
  }

  // The compact table: used entries in order, then the transparent one.
  std::array<int, 256> map;
  for (int k = 0; k < 256; ++k) map[k] = k;
  int used = 0;
  for (int k = 0; k < 256; ++k) used += uses[k] > 0;
  if (used == 256 && HidesInside(out.pixels, width, x0, x1, y0, y1)) FreeOneEntry(uses, colours, map);
  std::array<int, 256> slot;
  slot.fill(-1);
  out.colours.clear();
  for (int k = 0; k < 256; ++k) {
    if (uses[k] > 0 && map[k] == k) {
      slot[k] = int(out.colours.size());
      out.colours.push_back(colours[k]);
    }
  }
  for (int k = 0; k < 256; ++k)
    if (uses[k] > 0) slot[k] = slot[map[k]];

  // Crop to the drawn pixels, write the indices and show the drawn colours.
  const int transparent = int(out.colours.size());
  bool any_hidden = false;
  out.left = left + x0;
  out.top = top + y0;
  out.width = x1 - x0 + 1;
  out.height = y1 - y0 + 1;
  for (int y = 0; y < out.height; ++y) {
    const uint8_t* r = reduced.Row(y0 + y) + x0;
    const uint8_t* flag = out.pixels.data() + size_t(y0 + y) * size_t(width) + x0;
    uint8_t* d = out.pixels.data() + size_t(y) * size_t(out.width);  // never ahead of flag
    uint8_t* s = shown.Row(out.top + y) + 3 * out.left;
    for (int x = 0; x < out.width; ++x) {
      if (!flag[x]) {
        d[x] = uint8_t(transparent);
        any_hidden = true;
        continue;
      }
      const int index = slot[r[x]];
      const uint32_t c = out.colours[size_t(index)];
      d[x] = uint8_t(index);
      s[3 * x] = uint8_t(c);
      s[3 * x + 1] = uint8_t(c >> 8);
      s[3 * x + 2] = uint8_t(c >> 16);
    }
  }
  out.pixels.resize(size_t(out.width) * size_t(out.height));
  out.transparent_index = -1;
  if (any_hidden) {
    out.colours.push_back(0);
    out.transparent_index = transparent;
  }
}
