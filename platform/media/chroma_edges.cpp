#include "platform/media/chroma_edges.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace media_detail {
namespace {

// A sample of a plane row, 8 or 16 bits.
inline int SampleAt(const uint8_t* row, int x, bool wide) {
  if (!wide) return row[x];
  uint16_t s;
  std::memcpy(&s, row + 2 * x, sizeof s);
  return s;
}

// One plane row as 8-bit levels. Plain loops over plain arrays, so that the
// compiler runs them on vectors: they visit every chroma sample of every
// picture.
void RowLevels(const uint8_t* row, int count, int depth, int16_t* out) {
  if (depth == 8) {
    for (int x = 0; x < count; ++x) out[x] = row[x];
    return;
  }
  const int shift = depth - 8;
  for (int x = 0; x < count; ++x) {
    uint16_t s;
    std::memcpy(&s, row + 2 * x, sizeof s);
    out[x] = int16_t(s >> shift);
  }
}

// e[x] = max(e[x], |a[x] - b[x + dx]|) over the samples where x + dx lies in the row.
void RaiseBy(const int16_t* a, const int16_t* b, int dx, int count, uint16_t* e) {
  const int from = std::max(0, -dx), to = std::min(count, count - dx);
  for (int x = from; x < to; ++x) e[x] = std::max(e[x], uint16_t(std::abs(a[x] - b[x + dx])));
}

// Raises each sample's largest difference `e` by its differences from its
// left and right neighbours in row `a`.
void RowDifferences(const int16_t* a, int count, uint16_t* e) {
  RaiseBy(a, a, 1, count, e);
  RaiseBy(a, a, -1, count, e);
}

// The same between row `a` and the row `b` below it: down-left, down and
// down-right for `a`, up-right, up and up-left for `b`.
void RowPairDifferences(const int16_t* a, const int16_t* b, int count, uint16_t* ea, uint16_t* eb) {
  for (int dx = -1; dx <= 1; ++dx) {
    RaiseBy(a, b, dx, count, ea);
    RaiseBy(b, a, -dx, count, eb);
  }
}

// Chroma positions (picture_colours.h) of samples centred on their pixels.
constexpr int kDefaultSiting = -513;
constexpr int kCentre = 128;

// How pixel-sharp the luma is around one chroma sample's block of pixels,
// 0 to 256: the largest step between neighbouring pixels against the
// largest over three pixels. A sharp edge makes its whole step from one
// pixel to the next; an edge softened by a lens or a scaler spreads it, and
// there the interpolated chroma follows the luma better.
struct LumaWindow {
  const AVFrame& f;
  int depth, block_w, block_h;

  int At(int x, int y) const {
    return SampleAt(f.data[0] + ptrdiff_t(y) * f.linesize[0], x, depth > 8) >> (depth - 8);
  }

  int Sharpness(int cx, int cy) const {
    const int x0 = std::max(cx * block_w - 2, 0), x1 = std::min(cx * block_w + block_w + 1, f.width - 1);
    const int y0 = std::max(cy * block_h - 2, 0), y1 = std::min(cy * block_h + block_h + 1, f.height - 1);
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    int window[kMaxSide][kMaxSide];
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) window[y][x] = At(x0 + x, y0 + y);
    int one = 0, three = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int here = window[y][x];
        if (x + 1 < w) one = std::max(one, std::abs(window[y][x + 1] - here));
        if (y + 1 < h) one = std::max(one, std::abs(window[y + 1][x] - here));
        if (x + 3 < w) three = std::max(three, std::abs(window[y][x + 3] - here));
        if (y + 3 < h) three = std::max(three, std::abs(window[y + 3][x] - here));
      }
    // The share of the step made in one pixel, from kSpread (none of the
    // chroma's own colour) to kSharpStep (all of it), in 1/256.
    const int share = one * 256 / std::max(three, 1);
    return std::clamp((share - kSpread) * 256 / (kSharpStep - kSpread), 0, 256);
  }

  static constexpr int kMaxSide = 4 + 4;  // a block of at most 4 pixels and 2 each side
  static constexpr int kSpread = 102;     // 0.4
  static constexpr int kSharpStep = 179;  // 0.7
};

// The luma weights (red, blue) of a matrix; green takes the rest.
void LumaWeights(int matrix, double& kr, double& kb) {
  switch (matrix) {
    case SWS_CS_ITU709: kr = 0.2126, kb = 0.0722; return;
    case SWS_CS_FCC: kr = 0.30, kb = 0.11; return;
    case SWS_CS_SMPTE240M: kr = 0.212, kb = 0.087; return;
    case SWS_CS_BT2020: kr = 0.2627, kb = 0.0593; return;
    default: kr = 0.299, kb = 0.114; return;
  }
}

// YCbCr samples of one bit depth and range to 8-bit RGB with one matrix, in
// fixed point (16 fraction bits).
struct YCbCrToRgb {
  YCbCrToRgb(int depth, const PictureColours& colours) {
    double kr, kb;
    LumaWeights(colours.matrix, kr, kb);
    const double scale = double(1 << (depth - 8));
    const double luma_span = colours.full_range ? 255.0 : 219.0, chroma_span = colours.full_range ? 255.0 : 224.0;
    const double luma_gain = 255.0 / (luma_span * scale), chroma_gain = 255.0 / (chroma_span * scale);
    const double red = 2 * (1 - kr) * chroma_gain, blue = 2 * (1 - kb) * chroma_gain;
    const auto fixed = [](double v) { return int(std::lround(v * 65536)); };
    luma = fixed(luma_gain);
    red_v = fixed(red);
    blue_u = fixed(blue);
    green_u = fixed(-blue * kb / (1 - kr - kb));
    green_v = fixed(-red * kr / (1 - kr - kb));
    luma_offset = int(std::lround((colours.full_range ? 0.0 : 16.0) * scale));
    chroma_offset = 128 << (depth - 8);
  }
  // Bgr24 of one pixel.
  void Convert(int y, int u, int v, int (&bgr)[3]) const {
    const int64_t l = int64_t(y - luma_offset) * luma + (1 << 15);
    const int cb = u - chroma_offset, cr = v - chroma_offset;
    bgr[0] = std::clamp(int((l + int64_t(blue_u) * cb) >> 16), 0, 255);
    bgr[1] = std::clamp(int((l + int64_t(green_u) * cb + int64_t(green_v) * cr) >> 16), 0, 255);
    bgr[2] = std::clamp(int((l + int64_t(red_v) * cr) >> 16), 0, 255);
  }
  int luma, red_v, blue_u, green_u, green_v, luma_offset, chroma_offset;
};

}  // namespace

bool ChromaEdges::Applies(int pixel_format) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixel_format));
  constexpr uint64_t kOtherLayouts = AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_PAL |
                                     AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_FLOAT;
  if (!d || d->nb_components < 3 || (d->flags & kOtherLayouts)) return false;
  if (!(d->flags & AV_PIX_FMT_FLAG_PLANAR) || (d->log2_chroma_w == 0 && d->log2_chroma_h == 0)) return false;
  if (d->log2_chroma_w > 2 || d->log2_chroma_h > 2) return false;  // blocks of at most 4 pixels
  const int depth = d->comp[0].depth;
  for (int c = 0; c <= 2; ++c) {
    const AVComponentDescriptor& comp = d->comp[c];
    if (comp.plane != c || comp.shift != 0 || comp.offset != 0 || comp.depth != depth ||
        comp.step != (depth > 8 ? 2 : 1))
      return false;
  }
  return depth >= 8 && depth <= 16;
}

bool ChromaEdges::FindEdges(const AVFrame& f) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f.format));
  // Rounded up, as the planes are.
  chroma_width_ = (f.width + (1 << d->log2_chroma_w) - 1) >> d->log2_chroma_w;
  chroma_height_ = (f.height + (1 << d->log2_chroma_h) - 1) >> d->log2_chroma_h;
  const int depth = d->comp[1].depth;
  weights_.assign(size_t(chroma_width_) * size_t(chroma_height_), 0);
  for (auto& plane : rows_)
    for (auto& row : plane) row.resize(size_t(chroma_width_));
  for (int y = 0; y < chroma_height_; ++y) {
    uint16_t* here = weights_.data() + size_t(y) * size_t(chroma_width_);
    for (int p = 0; p < 2; ++p) {
      const uint8_t* row = f.data[1 + p] + ptrdiff_t(y) * f.linesize[1 + p];
      int16_t* levels = rows_[p][y & 1].data();
      RowLevels(row, chroma_width_, depth, levels);
      RowDifferences(levels, chroma_width_, here);
      if (y > 0)
        RowPairDifferences(rows_[p][(y - 1) & 1].data(), levels, chroma_width_, here - chroma_width_, here);
    }
  }
  bool any = false;
  edge_rows_.assign(size_t(chroma_height_), 0);
  const LumaWindow luma{f, depth, 1 << d->log2_chroma_w, 1 << d->log2_chroma_h};
  for (int y = 0; y < chroma_height_; ++y) {
    uint16_t* w = weights_.data() + size_t(y) * size_t(chroma_width_);
    for (int x = 0; x < chroma_width_; ++x) {
      const int chroma = std::clamp((int(w[x]) - kSoft) * 256 / (kSharp - kSoft), 0, 256);
      w[x] = uint16_t(chroma == 0 ? 0 : chroma * luma.Sharpness(x, y) / 256);
      edge_rows_[size_t(y)] |= w[x] != 0;
    }
    any = any || edge_rows_[size_t(y)];
  }
  return any;
}

void ChromaEdges::Sharpen(const AVFrame& f, const PictureColours& colours, uint8_t* picture, int stride) {
  if (f.width <= 0 || f.height <= 0 || !Applies(f.format)) return;
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f.format));
  // Each pixel's own sample is plain only for chroma centred on whole
  // blocks of pixels: an odd size spreads the samples over the picture and
  // other sitings put pixels between samples.
  const bool whole_blocks = f.width % (1 << d->log2_chroma_w) == 0 && f.height % (1 << d->log2_chroma_h) == 0;
  const auto centred_on = [](int position, int log2_block) {
    return log2_block == 0 || position == kDefaultSiting || position == kCentre;
  };
  const bool centred =
      centred_on(colours.chroma_x, d->log2_chroma_w) && centred_on(colours.chroma_y, d->log2_chroma_h);
  if (!whole_blocks || !centred || !FindEdges(f)) return;
  const int depth = d->comp[0].depth;
  const bool wide = depth > 8;
  const YCbCrToRgb convert(depth, colours);
  for (int y = 0; y < f.height; ++y) {
    const int cy = y >> d->log2_chroma_h;
    if (!edge_rows_[size_t(cy)]) continue;
    const uint16_t* w = weights_.data() + size_t(cy) * size_t(chroma_width_);
    const uint8_t* luma = f.data[0] + ptrdiff_t(y) * f.linesize[0];
    const uint8_t* cb = f.data[1] + ptrdiff_t(cy) * f.linesize[1];
    const uint8_t* cr = f.data[2] + ptrdiff_t(cy) * f.linesize[2];
    uint8_t* out = picture + ptrdiff_t(y) * stride;
    for (int x = 0; x < f.width; ++x) {
      const int cx = x >> d->log2_chroma_w;
      const int a = w[cx];
      if (a == 0) continue;
      int own[3];
      convert.Convert(SampleAt(luma, x, wide), SampleAt(cb, cx, wide), SampleAt(cr, cx, wide), own);
      for (int c = 0; c < 3; ++c) out[3 * x + c] = uint8_t((a * own[c] + (256 - a) * out[3 * x + c] + 128) >> 8);
    }
  }
}

}  // namespace media_detail
