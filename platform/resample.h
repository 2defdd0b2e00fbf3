// Resampling kernels over pixel views: the two ways a picture is stretched.
// Both write every pixel of `target` from `source`, allocate nothing, and keep
// the source's pixel layout (Bgr24 or Bgrx32 on both sides; other layouts, or
// views of different layouts, leave the target alone and answer false).
#pragma once

#include "platform/pixel_view.h"

// Half-tone stretch: each target pixel is the mean of the source area it
// covers, every source pixel weighted by how much of it lies inside, rounded
// to the nearest level per channel.
bool ResampleAreaAverage(const TPixelView& source, const TMutablePixelView& target);

// Plain stretch: each target pixel takes the source pixel at
// (x * source width div target width, y * source height div target height).
bool ResampleNearest(const TPixelView& source, const TMutablePixelView& target);
