// Pictures between the platform's bitmaps and Qt: the window shows TBitmaps
// (frames, previews, the animation's screen) as Qt images.
#pragma once

#include <QImage>
#include <QPixmap>

class TBitmap;

// A copy of `bitmap` as a 24-bit Qt image; a null image for an empty bitmap.
// Bitmaps of other pixel formats are converted to 24 bits first.
QImage BitmapToImage(const TBitmap& bitmap);

inline QPixmap BitmapToPixmap(const TBitmap& bitmap) { return QPixmap::fromImage(BitmapToImage(bitmap)); }
