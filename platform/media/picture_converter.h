// Converts decoded pictures to 24-bit BGR with their own colours (the
// stream's matrix, range, chroma siting and bit depth; chroma interpolated to
// every pixel rather than repeated, except across sharp chroma edges) and
// turns them upright. The player, the
// sequence capture and the still capture all see pictures made here.
// Not thread-safe: one converter per decoding thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/media/chroma_edges.h"
#include "platform/media/picture_colours.h"

struct AVFrame;
struct SwsContext;

namespace media_detail {

class PictureConverter {
 public:
  // `quarter_turns`: clockwise quarter turns that show pictures upright.
  explicit PictureConverter(int quarter_turns = 0);
  ~PictureConverter();
  PictureConverter(const PictureConverter&) = delete;
  PictureConverter& operator=(const PictureConverter&) = delete;

  int QuarterTurns() const { return turns_; }
  // The size of the upright picture made from a w x h decoded one.
  int UprightWidth(int w, int h) const;
  int UprightHeight(int w, int h) const;

  // Converts `frame` into `dst`: the upright size, `stride` bytes a row, and
  // at least kSlack writable bytes past the last row (the scaler writes
  // whole vectors). False when the picture's format cannot be converted.
  bool Convert(const AVFrame& frame, uint8_t* dst, int stride);

  static constexpr int kSlack = 256;

 private:
  bool Prepare(const AVFrame& frame);

  int turns_ = 0;
  SwsContext* scaler_ = nullptr;
  ChromaEdges edges_;
  // What the scaler was made for.
  int width_ = 0, height_ = 0, format_ = -1;
  PictureColours colours_;
  std::vector<uint8_t> sideways_;  // the converted picture before turning
};

}  // namespace media_detail
