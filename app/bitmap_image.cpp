#include "app/bitmap_image.h"

#include <cstring>

#include "platform/bitmap.h"

// Copies a TBitmap into a new Qt image row by row, first converting a copy to 24 bits when the
// format differs.
QImage BitmapToImage(const TBitmap& bitmap) {
  auto& source = const_cast<TBitmap&>(bitmap);
  if (source.Empty()) return {};
  const TBitmap* rows = &bitmap;
  TBitmap converted;
  if (bitmap.PixelFormat() != pf24bit) {
    converted.Assign(&source);
    converted.SetPixelFormat(pf24bit);
    rows = &converted;
  }
  const int width = source.Width();
  const int height = source.Height();
  QImage image(width, height, QImage::Format_BGR888);
  for (int y = 0; y < height; ++y)
    std::memcpy(image.scanLine(y), rows->ScanLine(y), static_cast<size_t>(width) * 3);
  return image;
}
