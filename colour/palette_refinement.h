// Palette refinement: weighted Lloyd (k-means) passes that move a seed
// palette, such as the octree's, onto the colours a picture really has. Each
// pass maps every colour of the picture to its nearest entry and moves each
// entry to the weighted mean of the colours it got; entries that got nothing
// are reseeded at the colours worst served. Passes stop when they no longer
// gain, and the best palette seen is kept. Everything is deterministic: the
// same picture and seed give the same palette.
#pragma once

#include <cstdint>
#include <vector>

// A colour (0x00RRGGBB) and the number of pixels that have it.
struct TWeightedColour {
  uint32_t Colour;
  uint32_t Weight;
};

// Collects the colours of a picture, or of a sample of at most `limit`
// pixels spread evenly over it when it has more, row by row.
//
// A sampled pixel counts more the smoother its surroundings: 1 beside a step
// of kSmoothSpan levels or more (largest channel difference to its left,
// right and upper neighbours), up to 1 + kSmoothBoost where it equals them.
// In smooth areas every level of error shows, as bands or as dither noise;
// beside edges and in fine detail the eye forgives it. Counted plainly, the
// detail's spread of colours draws most entries and leaves smooth areas
// (gradients, grainy skin and sky) with too few.
class TColourSample {
 public:
  static constexpr int32_t kSmoothSpan = 16;
  static constexpr int32_t kSmoothBoost = 32;

  TColourSample(int64_t pixels, int32_t limit);

  // Adds the sampled pixels of one row (3 bytes a pixel: blue, green, red);
  // `above` is the row before it in the picture, null for the first row.
  void AddRow(const uint8_t* bgr, const uint8_t* above, int32_t width);

  // The distinct colours met, sorted by colour, with their weights.
  std::vector<TWeightedColour> Histogram();

 private:
  std::vector<uint32_t> FKeys;  // colour in the low 24 bits, weight above
  int64_t FPosition = 0;  // pixels seen so far
  int64_t FNext = 0;      // position of the next pixel to take
  int64_t FStep;          // pixels between samples, in 1/256
  uint32_t FJitter = 1;
};

// Refines entries first .. first + count - 1 of `palette` (`size` entries of
// 0x00RRGGBB in all, at most 256) against the weighted colours. The other
// entries stay as they are but still take part in the mapping.
void RefinePalette(uint32_t* palette, int32_t size, int32_t first, int32_t count,
                   const std::vector<TWeightedColour>& colours);
