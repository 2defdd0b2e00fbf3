// One decoded video picture as the program sees it: a 24-bit bitmap image,
// blue, green, red, rows top to bottom, each row padded to a multiple of 4
// bytes. Frames are immutable once made and shared by pointer between the
// streaming thread, the sample grabber and the video surface; a TBitmap can
// share a frame's pixels too (see TSampleGrabber::CopyLastSample), so
// handing one over never copies pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/bitmap.h"

struct TVideoFrame {
  int width = 0;
  int height = 0;
  int stride = 0;         // bytes from one row to the next
  int64_t position = 0;   // display time, 100 ns units from the start of the media
  // Frozen: a bitmap sharing it copies it before any change.
  std::shared_ptr<const platform_detail::BitmapImage> image;

  const uint8_t* Pixels() const { return image->bits.data(); }
  size_t PixelBytes() const { return static_cast<size_t>(stride) * height; }
  const uint8_t* Row(int y) const { return Pixels() + static_cast<size_t>(y) * stride; }
  static int StrideFor(int width) { return (width * 3 + 3) & ~3; }
};

using TVideoFramePtr = std::shared_ptr<const TVideoFrame>;
