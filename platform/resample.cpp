#include "platform/resample.h"

#include <cstdint>
#include <cstring>

namespace {

bool Resamplable(const TPixelView& source, const TMutablePixelView& target) {
  if (source.Empty() || target.Empty() || source.layout != target.layout) return false;
  return source.layout == TPixelLayout::Bgr24 || source.layout == TPixelLayout::Bgrx32;
}

// The source pixels target pixel d covers along one axis. In units where one
// source pixel is `target_size` long, d covers [d * source_size, (d + 1) *
// source_size); source pixel s lies in [s * target_size, (s + 1) * target_size).
struct TSpan {
  int64_t begin, end;  // the covered stretch, in those units
  int first, last;     // the source pixels it touches

  TSpan(int d, int source_size, int target_size)
      : begin(int64_t(d) * source_size),
        end(begin + source_size),
        first(int(begin / target_size)),
        last(int((end - 1) / target_size)) {}

  // How much of source pixel s lies inside.
  int64_t Weight(int s, int target_size) const {
    const int64_t lo = begin > int64_t(s) * target_size ? begin : int64_t(s) * target_size;
    const int64_t hi = end < int64_t(s + 1) * target_size ? end : int64_t(s + 1) * target_size;
    return hi - lo;
  }
};

}  // namespace

bool ResampleAreaAverage(const TPixelView& source, const TMutablePixelView& target) {
  if (!Resamplable(source, target)) return false;
  const int bytes = source.PixelBytes();
  const int sw = source.width, sh = source.height, tw = target.width, th = target.height;
  const int64_t area = int64_t(sw) * sh;
  for (int ty = 0; ty < th; ++ty) {
    const TSpan ys(ty, sh, th);
    uint8_t* out = target.Row(ty);
    for (int tx = 0; tx < tw; ++tx, out += bytes) {
      const TSpan xs(tx, sw, tw);
      int64_t b = 0, g = 0, r = 0;
      for (int sy = ys.first; sy <= ys.last; ++sy) {
        const int64_t wy = ys.Weight(sy, th);
        const uint8_t* in = source.Row(sy) + ptrdiff_t(xs.first) * bytes;
        int64_t rb = 0, rg = 0, rr = 0;
        for (int sx = xs.first; sx <= xs.last; ++sx, in += bytes) {
          const int64_t wx = xs.Weight(sx, tw);
          rb += wx * in[0];
          rg += wx * in[1];
          rr += wx * in[2];
        }
        b += wy * rb;
        g += wy * rg;
        r += wy * rr;
      }
      out[0] = uint8_t((b + area / 2) / area);
      out[1] = uint8_t((g + area / 2) / area);
      out[2] = uint8_t((r + area / 2) / area);
      if (bytes == 4) out[3] = 0;
    }
  }
  return true;
}

bool ResampleNearest(const TPixelView& source, const TMutablePixelView& target) {
  if (!Resamplable(source, target)) return false;
  const int bytes = source.PixelBytes();
  for (int ty = 0; ty < target.height; ++ty) {
    const uint8_t* in = source.Row(int(int64_t(ty) * source.height / target.height));
    uint8_t* out = target.Row(ty);
    for (int tx = 0; tx < target.width; ++tx, out += bytes) {
      std::memcpy(out, in + ptrdiff_t(int64_t(tx) * source.width / target.width) * bytes, size_t(bytes));
    }
  }
  return true;
}
