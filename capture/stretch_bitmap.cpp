#include "capture/stretch_bitmap.h"

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/dc.h"
#include "platform/resample.h"

void StretchBitmap(TBitmap& bitmap, int width, int height) {
  const TPixelView source = bitmap.View();
  if (!source.Empty() && source.layout != TPixelLayout::Indexed8 && width > 0 && height > 0) {
    TBitmap stretched(width, height, bitmap.PixelFormat());
    ResampleAreaAverage(source, stretched.MutableView());
    bitmap.Assign(&stretched);
    return;
  }
  // Indexed and packed formats go through the canvas, which maps the
  // averaged colours onto the bitmap's own colour table.
  TBitmap copy;
  copy.Assign(&bitmap);
  copy.SetSize(width, height);
  SetStretchBltMode(copy.Canvas()->Handle(), HALFTONE);
  StretchBlt(copy.Canvas()->Handle(), 0, 0, width, height, bitmap.Canvas()->Handle(), 0, 0, bitmap.Width(),
             bitmap.Height(), SRCCOPY);
  bitmap.Assign(&copy);
}
