// Sharp chroma edges in subsampled pictures. Interpolating chroma smears a
// colour edge over the pixels beside it; where the edge runs along the
// chroma grid, as on screens, captions and test patterns, each pixel taking
// its own chroma sample restores it exactly. Smooth pictures keep the
// interpolated chroma: there it is the closer of the two.
// Not thread-safe: one per converter.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/media/picture_colours.h"

struct AVFrame;

namespace media_detail {

class ChromaEdges {
 public:
  // Whether `frame`'s format is one this class reads: planar YCbCr with
  // chroma subsampled, 8 to 16 bits little-endian.
  static bool Applies(int pixel_format);

  // Moves the pixels of `picture` (Bgr24, `frame`'s size, chroma
  // interpolated) beside a sharp edge of chroma and luma towards the colour
  // of their own chroma sample, converted with `colours`. Pictures of other
  // formats, of odd sizes, with chroma not centred on its pixels or without
  // such an edge are left as they are.
  void Sharpen(const AVFrame& frame, const PictureColours& colours, uint8_t* picture, int stride);

  // A chroma sample whose largest difference from its eight neighbours (in
  // 8-bit levels, either chroma channel) reaches kSoft starts taking its own
  // colour; from kSharp on it takes its own colour alone. Chosen by
  // measurement on photos (which lose least with a high kSoft) and
  // pixel-sharp colour bars.
  static constexpr int kSoft = 8;
  static constexpr int kSharp = 24;

 private:
  // Fills weights_ for `frame`; false when every weight is 0.
  bool FindEdges(const AVFrame& frame);

  int chroma_width_ = 0, chroma_height_ = 0;
  // Per chroma sample, its largest difference from a neighbour, then the
  // share of its own colour a pixel there takes: 0 (interpolated) to 256.
  std::vector<uint16_t> weights_;
  std::vector<uint8_t> edge_rows_;  // per chroma row: 1 where some weight is not 0
  std::vector<int16_t> rows_[2][2];  // chroma rows in 8-bit levels: [plane][row parity]
};

}  // namespace media_detail
