// The frame treatment done the long way, on bitmaps through the drawing API
// (a copy for the crop, the half-tone stretch for the zoom): what the build's
// treatment over views must match pixel for pixel.
#pragma once

#include "assembly/frame_caption.h"
#include "assembly/frame_treatment.h"
#include "capture/stretch_bitmap.h"
#include "platform/bitmap.h"

inline void TreatFrameOnBitmap(TBitmap& picture, const TFrameOptions& options) {
  CropFrame(picture, options);
  if (const auto size = ResampledSize(picture.Width(), picture.Height(), options)) {
    StretchBitmap(picture, size->first, size->second);
  }
  if (options.round_corners) RoundFrameCorners(picture);
  DrawCaption(picture, options.caption);
}
