// StretchBitmap: resizes a bitmap in place with half-tone (area-averaging)
// stretching. Used for the list's thumbnails and the zoom of the preview and
// of the build.
#pragma once

class TBitmap;

// Resizes `bitmap` to width x height; the pixel format and palette stay.
void StretchBitmap(TBitmap& bitmap, int width, int height);
