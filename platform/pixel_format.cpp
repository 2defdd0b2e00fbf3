// In-place conversion of a bitmap's pixels between pixel formats.
#include <algorithm>

#include "platform/bitmap.h"
#include "platform/pixel_codec.h"

namespace platform_detail {

// Builds a fresh image of the same size in the new format, then re-encodes every pixel from the
// moved-out source, so the old pixels stay readable during the loop. Asking for the current format
// changes nothing.
void ConvertPixelFormat(BitmapImage& Image, TPixelFormat Format) {
  if (Format == Image.format) return;
  BitmapImage source = std::move(Image);
  Image = BitmapImage();
  Image.width = source.width;
  Image.height = source.height;
  Image.format = Format;
  // Only pfDevice gives a device-dependent handle type; every other format is a DIB.
  Image.handle_type = Format == pfDevice ? bmDDB : bmDIB;
  Image.monochrome = false;

  int from = source.Layout();
  int to = Image.Layout();
  const std::vector<TPaletteEntry>& source_colors =
      from <= 8 && source.colors.empty() ? DefaultColorTable(from) : source.colors;
  // The colours travel with the pixels (true-colour bitmaps keep a palette).
  Image.colors = source_colors;
  // An indexed target keeps at most 2^bits colours. For a 4-bit target, a 256-entry table is cut
  // to its first 16 entries.
  if (to <= 8) {
    size_t limit = size_t(1) << to;
    if (Image.colors.empty()) {
      Image.colors = DefaultColorTable(to);
    } else if (Image.colors.size() > limit) {
      Image.colors.resize(limit);
    }
  }
  Image.Allocate();

  ptrdiff_t source_stride = source.Stride();
  ptrdiff_t target_stride = Image.Stride();
  NearestColorIndex nearest(Image.colors);
  for (int y = 0; y < Image.height; ++y) {
    const uint8_t* in = source.bits.data() + y * source_stride;
    uint8_t* out = Image.bits.data() + y * target_stride;
    for (int x = 0; x < Image.width; ++x) {
      if (to <= 8) {
        // Indexed to indexed keeps indices the new table still holds.
        unsigned index;
        // An index that survives the cut is copied as it is. With the 4-bit example, index 40 is
        // past the table and falls to the nearest-colour match on its old colour.
        if (from <= 8 && (index = ReadIndex(in, x, from)) < Image.colors.size()) {
          WriteIndex(out, x, to, index);
        } else {
          WriteIndex(out, x, to, nearest(ReadColor(in, x, from, source_colors)));
        }
      } else {
        // True-colour targets store the decoded colour directly, with no matching.
        WriteDirectColor(out, x, to, ReadColor(in, x, from, source_colors));
      }
    }
  }
}

}  // namespace platform_detail
