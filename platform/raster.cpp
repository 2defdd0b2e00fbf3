/*
 * Software drawing on BitmapImage pixels of any format: raster-operation blits with stretching,
 * halftone averaging and a transparent colour, masked blits, solid fills, single pixels and
 * rounded rectangles. PixelWriter turns colours into the destination's storage and back.
 * SourceReader turns source pixels into colours in the destination's terms. ApplyRop combines
 * pattern, source and destination colours bit by bit through the three-operand code. FillArea,
 * PutPixel and DrawRoundedShape also write through PixelWriter.
 */
#include "platform/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/pixel_codec.h"

namespace platform_detail {
namespace {

// Keeps the three colour bytes, so inverted results such as ~S never set the top byte.
constexpr uint32_t kRgbMask = 0x00FFFFFF;

// The three-operand code sits in bits 16 to 23. For example, 0x00CC0020 gives 0xCC, which ApplyRop
// maps to S.
uint8_t Rop3(uint32_t rop) { return uint8_t((rop >> 16) & 0xFF); }

// Bit i of the code is the result for P = bit 2 of i, S = bit 1 and D = bit 0. Shifting by 2 lines
// up each S = 1 entry with its S = 0 twin. For 0xF0, both sides give 0x30, so the source is
// ignored; for 0xCC they give 0x33 and 0x00, so it is used.
bool UsesSource(uint8_t rop3) { return ((rop3 >> 2) & 0x33) != (rop3 & 0x33); }

// Writes colours into one destination bitmap, whatever its format.
class PixelWriter {
 public:
  // An indexed image without a table uses the default one. colors_ is declared before nearest_, so
  // it is bound before nearest_ takes a reference to it.
  explicit PixelWriter(BitmapImage& image)
      : image_(image),
        layout_(image.Layout()),
        colors_(layout_ <= 8 && image.colors.empty() ? DefaultColorTable(layout_)
                                                     : image.colors),
        nearest_(colors_) {}
  uint8_t* Row(int y) { return image_.bits.data() + y * image_.Stride(); }
  TColor Read(const uint8_t* row, int x) const {
    if (image_.monochrome) return ReadIndex(row, x, 1) ? 0xFFFFFF : 0x000000;
    return ReadColor(row, x, layout_, colors_);
  }
  void Write(uint8_t* row, int x, TColor c) {
    c &= kRgbMask;
    if (image_.monochrome) {
      // Any colour other than black sets the bit, which reads back as white.
      WriteIndex(row, x, 1, c != 0 ? 1 : 0);
    } else if (layout_ <= 8) {
      // The nearest-colour cache lives as long as this writer, which each drawing call makes anew.
      WriteIndex(row, x, layout_, nearest_(c));
    } else {
      WriteDirectColor(row, x, layout_, c);
    }
  }
  bool monochrome() const { return image_.monochrome; }

 private:
  BitmapImage& image_;
  int layout_;
  const std::vector<TPaletteEntry>& colors_;
  NearestColorIndex nearest_;
};

// Reads source pixels as colours in the destination's terms: monochrome
// sources take the text and background colours, colour sources going into a
// monochrome destination become white where they match the background.
class SourceReader {
 public:
  // Holds references to the image, the table and the blit colours, so all of them must outlive the
  // reader.
  SourceReader(const BitmapImage& image, const BlitColors& colors, bool dest_monochrome)
      : image_(image),
        layout_(image.Layout()),
        colors_(layout_ <= 8 && image.colors.empty() ? DefaultColorTable(layout_)
                                                     : image.colors),
        blit_colors_(colors),
        dest_monochrome_(dest_monochrome) {}
  const uint8_t* Row(int y) const { return image_.bits.data() + y * image_.Stride(); }
  TColor Read(const uint8_t* row, int x) const {
    if (image_.monochrome) {
      bool bit = ReadIndex(row, x, 1) != 0;
      if (dest_monochrome_) return bit ? 0xFFFFFF : 0;
      // A monochrome source into colour: set bits take the destination background, clear bits the
      // text colour.
      return bit ? blit_colors_.dest_background : blit_colors_.dest_text;
    }
    TColor c = ReadColor(row, x, layout_, colors_);
    // A colour source into monochrome: only an exact match with the source background becomes
    // white.
    if (dest_monochrome_) return c == (blit_colors_.source_background & kRgbMask) ? 0xFFFFFF : 0;
    return c;
  }
  // The colour as stored, for transparent-colour tests.
  TColor Raw(const uint8_t* row, int x) const {
    // Skips the monochrome mapping of Read, so a transparent colour is compared with the pixel as
    // stored.
    if (image_.monochrome) return ReadIndex(row, x, 1) ? 0xFFFFFF : 0;
    return ReadColor(row, x, layout_, colors_);
  }

 private:
  const BitmapImage& image_;
  int layout_;
  const std::vector<TPaletteEntry>& colors_;
  const BlitColors& blit_colors_;
  bool dest_monochrome_;
};

TColor PatternFor(const BlitColors& colors, bool dest_monochrome) {
  if (!dest_monochrome) return colors.brush & kRgbMask;
  // On a monochrome destination the brush is white only when it equals the destination background;
  // otherwise it is black.
  return (colors.brush & kRgbMask) == (colors.dest_background & kRgbMask) ? 0xFFFFFF : 0;
}

// Area-averaging resample of SourceRect into a DestW x DestH picture of
// colours: each destination pixel is the mean of the source area it covers,
// weighted by how much of each source pixel lies inside it.
std::vector<TColor> AreaAverage(const SourceReader& source, const BitmapImage& image,
                                const TRect& src, int dest_w, int dest_h) {
  int sw = src.Width(), sh = src.Height();
  struct Span {
    int first;
    std::vector<int64_t> weights;
  };
  // Example: 3 source pixels onto 2, one source pixel 2 units long. Pixel 0 covers [0,3) and gets
  // weights {2,1} from sources 0 and 1; pixel 1 covers [3,6) and gets {1,2} from sources 1 and 2.
  // Each destination's weights add up to source_size.
  auto spans = [](int source_size, int dest_size) {
    // Destination pixel d covers [d*source_size, (d+1)*source_size) in units
    // where one source pixel is dest_size long.
    std::vector<Span> result(static_cast<size_t>(dest_size));
    for (int d = 0; d < dest_size; ++d) {
      int64_t begin = int64_t(d) * source_size, end = begin + source_size;
      int first = int(begin / dest_size);
      int last = int((end - 1) / dest_size);
      result[size_t(d)].first = first;
      for (int s = first; s <= last; ++s) {
        int64_t lo = std::max<int64_t>(begin, int64_t(s) * dest_size);
        int64_t hi = std::min<int64_t>(end, int64_t(s + 1) * dest_size);
        result[size_t(d)].weights.push_back(hi - lo);
      }
    }
    return result;
  };
  std::vector<Span> xs = spans(sw, dest_w), ys = spans(sh, dest_h);
  std::vector<TColor> out(static_cast<size_t>(dest_w) * size_t(dest_h));
  // The weights of one destination pixel multiply out to sw * sh, so dividing by that area gives
  // the mean.
  int64_t area = int64_t(sw) * sh;
  for (int dy = 0; dy < dest_h; ++dy) {
    const Span& sy = ys[size_t(dy)];
    for (int dx = 0; dx < dest_w; ++dx) {
      const Span& sx = xs[size_t(dx)];
      int64_t r = 0, g = 0, b = 0;
      for (size_t j = 0; j < sy.weights.size(); ++j) {
        // Clamping repeats edge pixels when the source rectangle reaches beyond the image.
        int y = std::clamp(src.Top + sy.first + int(j), 0, image.height - 1);
        const uint8_t* row = source.Row(y);
        for (size_t i = 0; i < sx.weights.size(); ++i) {
          int x = std::clamp(src.Left + sx.first + int(i), 0, image.width - 1);
          int64_t w = sx.weights[i] * sy.weights[j];
          TColor c = source.Read(row, x);
          r += w * GetRValue(c);
          g += w * GetGValue(c);
          b += w * GetBValue(c);
        }
      }
      // Adding half the area rounds to the nearest value instead of down.
      out[size_t(dy) * size_t(dest_w) + size_t(dx)] =
          RGB(uint8_t((r + area / 2) / area), uint8_t((g + area / 2) / area),
              uint8_t((b + area / 2) / area));
    }
  }
  return out;
}

}  // namespace

// Common codes take direct formulas. Any other code ORs the minterms whose bits are set: bit i
// picks P or ~P, S or ~S, D or ~D by bits 2, 1 and 0 of i. Worked on 0xCC, bits 2, 3, 6 and 7
// cover every S = 1 case and give S.
uint32_t ApplyRop(uint32_t Rop, uint32_t P, uint32_t S, uint32_t D) {
  uint8_t rop3 = Rop3(Rop);
  uint32_t r;
  switch (rop3) {
    case 0xCC: r = S; break;
    case 0x88: r = S & D; break;
    case 0xEE: r = S | D; break;
    case 0x66: r = S ^ D; break;
    case 0x33: r = ~S; break;
    case 0xBB: r = ~S | D; break;
    case 0x44: r = S & ~D; break;
    case 0x11: r = ~(S | D); break;
    case 0x22: r = ~S & D; break;
    case 0xAA: r = D; break;
    case 0xF0: r = P; break;
    case 0x55: r = ~D; break;
    case 0x00: r = 0; break;
    case 0xFF: r = ~0u; break;
    default:
      r = 0;
      for (int i = 0; i < 8; ++i) {
        if ((rop3 >> i) & 1) r |= ((i & 4) ? P : ~P) & ((i & 2) ? S : ~S) & ((i & 1) ? D : ~D);
      }
      break;
  }
  return r & kRgbMask;
}

void Blit(BitmapImage& Dest, const TRect& DestRect, const BitmapImage* Source,
          const TRect& SourceRect, uint32_t Rop, const BlitColors& Colors, int StretchMode,
          TColor TransparentColor) {
  int dw = DestRect.Width(), dh = DestRect.Height();
  int sw = SourceRect.Width(), sh = SourceRect.Height();
  // An empty destination rectangle draws nothing. So does a code that needs a source when the
  // source is missing, empty or has no pixels.
  if (dw <= 0 || dh <= 0) return;
  uint8_t rop3 = Rop3(Rop);
  bool needs_source = UsesSource(rop3);
  if (needs_source && (Source == nullptr || sw <= 0 || sh <= 0)) return;
  if (needs_source && Source->bits.empty()) return;

  PixelWriter writer(Dest);
  TColor pattern = PatternFor(Colors, Dest.monochrome);
  // Clips to the destination; DestRect still sets the mapping, so the source offsets come from its
  // unclipped corner.
  int x0 = std::max(DestRect.Left, 0), x1 = std::min(DestRect.Right, Dest.width);
  int y0 = std::max(DestRect.Top, 0), y1 = std::min(DestRect.Bottom, Dest.height);
  if (x0 >= x1 || y0 >= y1) return;
  // Same test as UsesSource, for D in bit 0. For 0xCC, both sides give 0x44, so the destination is
  // not read.
  bool dest_uses = ((rop3 >> 1) & 0x55) != (rop3 & 0x55);

  if (!needs_source) {
    for (int y = y0; y < y1; ++y) {
      uint8_t* row = writer.Row(y);
      for (int x = x0; x < x1; ++x) {
        TColor d = dest_uses ? writer.Read(row, x) : 0;
        writer.Write(row, x, ApplyRop(Rop, pattern, 0, d));
      }
    }
    return;
  }

  // Plain copies between pictures that store pixels the same way move whole
  // row segments.
  bool same_storage = Source->Layout() == Dest.Layout() && Source->monochrome == Dest.monochrome &&
                      (Dest.Layout() > 8 || Source->colors == Dest.colors);
  // A same-size source copy between identical storage moves bytes directly. It needs at least 8
  // bits per pixel, so pixels start on whole bytes.
  if (Rop == 0x00CC0020 && sw == dw && sh == dh && TransparentColor == clNone && same_storage &&
      Dest.Layout() >= 8) {
    int bytes_per_pixel = Dest.Bits() / 8;
    int sx0 = SourceRect.Left + (x0 - DestRect.Left);
    // Clips the columns to the source as well. With x0 = 0 and the source starting at column -3,
    // copying starts at destination column 3.
    int cx0 = std::max(x0, x0 - sx0), cx1 = std::min(x1, x0 + (Source->width - sx0));
    if (cx0 >= cx1) return;
    for (int y = y0; y < y1; ++y) {
      int sy = SourceRect.Top + (y - DestRect.Top);
      if (sy < 0 || sy >= Source->height) continue;
      int sx = SourceRect.Left + (cx0 - DestRect.Left);
      // memmove, since source and destination may be the same image with overlapping rows.
      std::memmove(Dest.bits.data() + y * Dest.Stride() + ptrdiff_t(cx0) * bytes_per_pixel,
                   Source->bits.data() + sy * Source->Stride() + ptrdiff_t(sx) * bytes_per_pixel,
                   size_t(cx1 - cx0) * size_t(bytes_per_pixel));
    }
    return;
  }

  SourceReader reader(*Source, Colors, Dest.monochrome);
  // Averaging applies only to true stretches between colour images; everything else samples the
  // nearest pixel.
  bool halftone = StretchMode == kStretchHalftone && (sw != dw || sh != dh) &&
                  !Dest.monochrome && !Source->monochrome;
  std::vector<TColor> resampled;
  if (halftone) resampled = AreaAverage(reader, *Source, SourceRect, dw, dh);

  for (int y = y0; y < y1; ++y) {
    int dy = y - DestRect.Top;
    // Nearest pixel by truncation. With sh = 2 and dh = 4, rows 0 to 3 sample source rows 0, 0, 1,
    // 1.
    int sy = SourceRect.Top + int(int64_t(dy) * sh / dh);
    if (!halftone && (sy < 0 || sy >= Source->height)) continue;
    uint8_t* row = writer.Row(y);
    const uint8_t* source_row = halftone ? nullptr : reader.Row(sy);
    for (int x = x0; x < x1; ++x) {
      int dx = x - DestRect.Left;
      TColor s;
      if (halftone) {
        s = resampled[size_t(dy) * size_t(dw) + size_t(dx)];
      } else {
        int sx = SourceRect.Left + int(int64_t(dx) * sw / dw);
        if (sx < 0 || sx >= Source->width) continue;
        // Transparent pixels leave the destination as it was. The test exists only on this
        // unresampled path.
        if (TransparentColor != clNone &&
            reader.Raw(source_row, sx) == (TransparentColor & kRgbMask)) {
          continue;
        }
        s = reader.Read(source_row, sx);
      }
      TColor d = dest_uses ? writer.Read(row, x) : 0;
      writer.Write(row, x, ApplyRop(Rop, pattern, s, d));
    }
  }
}

// Each pixel takes ForegroundRop where the mask is set and BackgroundRop elsewhere, including
// outside the mask. In a non-monochrome mask, any colour other than black counts as set.
void MaskedBlit(BitmapImage& Dest, const TRect& DestRect, const BitmapImage* Source,
                TPoint SourceOrigin, const BitmapImage& Mask, TPoint MaskOrigin,
                uint32_t ForegroundRop, uint32_t BackgroundRop, const BlitColors& Colors) {
  PixelWriter writer(Dest);
  TColor pattern = PatternFor(Colors, Dest.monochrome);
  std::optional<SourceReader> reader;
  if (Source != nullptr && !Source->bits.empty()) reader.emplace(*Source, Colors, Dest.monochrome);
  int x0 = std::max(DestRect.Left, 0), x1 = std::min(DestRect.Right, Dest.width);
  int y0 = std::max(DestRect.Top, 0), y1 = std::min(DestRect.Bottom, Dest.height);
  int mask_layout = Mask.Layout();
  const auto& mask_colors = Mask.colors.empty() && mask_layout <= 8 ? DefaultColorTable(mask_layout)
                                                                     : Mask.colors;
  for (int y = y0; y < y1; ++y) {
    int dy = y - DestRect.Top;
    int sy = SourceOrigin.Y + dy, my = MaskOrigin.Y + dy;
    uint8_t* row = writer.Row(y);
    for (int x = x0; x < x1; ++x) {
      int dx = x - DestRect.Left;
      int sx = SourceOrigin.X + dx, mx = MaskOrigin.X + dx;
      bool mask_bit = false;
      if (mx >= 0 && my >= 0 && mx < Mask.width && my < Mask.height) {
        const uint8_t* mask_row = Mask.bits.data() + my * Mask.Stride();
        mask_bit = Mask.monochrome || mask_layout == 1
                       ? ReadIndex(mask_row, mx, 1) != 0
                       : (ReadColor(mask_row, mx, mask_layout, mask_colors) & kRgbMask) != 0;
      }
      uint32_t rop = mask_bit ? ForegroundRop : BackgroundRop;
      uint8_t rop3 = Rop3(rop);
      TColor s = 0;
      if (UsesSource(rop3)) {
        // A pixel whose code needs a source that is missing, or lies outside it, is left
        // unchanged.
        if (!reader || sx < 0 || sy < 0 || sx >= Source->width || sy >= Source->height) continue;
        s = reader->Read(reader->Row(sy), sx);
      }
      TColor d = writer.Read(row, x);
      writer.Write(row, x, ApplyRop(rop, pattern, s, d));
    }
  }
}

void FillArea(BitmapImage& Dest, const TRect& Rect, TColor Color, uint32_t Rop) {
  BlitColors colors;
  colors.brush = Color;
  // Gives PatternFor its background: on a monochrome destination a white brush fills white and any
  // other colour fills black.
  colors.dest_background = Dest.monochrome ? 0xFFFFFF : clWhite;
  // With no source, a code that reads the source draws nothing; pattern-only codes fill the
  // clipped rectangle.
  Blit(Dest, Rect, nullptr, TRect{}, Rop, colors, kStretchColorOnColor);
}

void PutPixel(BitmapImage& Dest, int X, int Y, TColor Color) {
  // Points outside the image are ignored.
  if (X < 0 || Y < 0 || X >= Dest.width || Y >= Dest.height) return;
  PixelWriter writer(Dest);
  writer.Write(writer.Row(Y), X, Color);
}

}  // namespace platform_detail

namespace platform_detail {

// Geometry: the outline runs through the centres of the edge pixels, so in
// pixel-centre coordinates it is the boundary of the box [X1, X2-1] x
// [Y1, Y2-1] with corner radii (CornerWidth-1)/2 and (CornerHeight-1)/2.
// Each pixel centre gets its signed distance to that boundary (negative
// inside); the brush paints centres inside, the pen those less than half
// its width away from the boundary.
void DrawRoundedShape(BitmapImage& Dest, const TRect& Bounds, int CornerWidth, int CornerHeight,
                      const ShapeStyle& Style) {
  if (Bounds.Width() <= 0 || Bounds.Height() <= 0) return;
  double left = Bounds.Left, right = Bounds.Right - 1;
  double top = Bounds.Top, bottom = Bounds.Bottom - 1;
  double cx = (left + right) / 2, cy = (top + bottom) / 2;
  double hx = (right - left) / 2, hy = (bottom - top) / 2;
  // Radii are clamped to the half-size, so corners never overlap. A corner size of 1 or less gives
  // square corners: for a box 10 wide, CornerWidth 5 gives rx = 2 and hx = 4.5.
  double rx = std::clamp((CornerWidth - 1) / 2.0, 0.0, hx);
  double ry = std::clamp((CornerHeight - 1) / 2.0, 0.0, hy);
  double half_pen = Style.pen_width / 2.0;
  double reach = Style.pen ? half_pen : 0;

  auto signed_distance = [&](double px, double py) {
    double dx = std::abs(px - cx) - (hx - rx);  // beyond the straight part
    double dy = std::abs(py - cy) - (hy - ry);
    // Only when both radii are positive; otherwise the straight-side distance below gives sharp
    // corners.
    if (dx > 0 && dy > 0 && rx > 0 && ry > 0) {
      // In a corner: distance to the ellipse arc, to first order.
      double k = std::sqrt((dx * dx) / (rx * rx) + (dy * dy) / (ry * ry));
      double gx = dx / (rx * rx), gy = dy / (ry * ry);
      double gradient = std::sqrt(gx * gx + gy * gy) / k;
      return (k - 1) / gradient;
    }
    // Along the straight parts: distance to the nearer side.
    double ex = std::abs(px - cx) - hx, ey = std::abs(py - cy) - hy;
    // Outside both sides, this is the distance to the box corner; otherwise max gives the nearer
    // side, negative inside.
    if (ex > 0 && ey > 0) return std::sqrt(ex * ex + ey * ey);
    return std::max(ex, ey);
  };

  PixelWriter writer(Dest);
  // Widens the scan box by half the pen so that pen pixels outside the outline are reached, then
  // clips it to the image.
  int x0 = std::max(int(std::floor(left - reach)), 0);
  int x1 = std::min(int(std::ceil(right + reach)) + 1, Dest.width);
  int y0 = std::max(int(std::floor(top - reach)), 0);
  int y1 = std::min(int(std::ceil(bottom + reach)) + 1, Dest.height);
  for (int y = y0; y < y1; ++y) {
    uint8_t* row = writer.Row(y);
    for (int x = x0; x < x1; ++x) {
      double d = signed_distance(x, y);
      // The pen wins over the fill. With pen_width 1, half_pen is 0.5, so only the pixel row lying
      // on a straight side is drawn, since its neighbours are 1 away.
      if (Style.pen && std::abs(d) < half_pen) {
        writer.Write(row, x, Style.pen_color);
      } else if (Style.fill && d < 0) {
        writer.Write(row, x, Style.fill_color);
      }
    }
  }
}

}  // namespace platform_detail
