// The display rotation of a video stream (phones store pictures sideways and
// say how to turn them) and the kernel that turns a 24-bit picture upright.
#pragma once

#include <cstdint>

struct AVStream;

namespace media_detail {

// Clockwise quarter turns (0-3) that show the stream's pictures upright, from
// its display matrix; 0 without one. Turns that are not whole quarter turns
// are rounded to the nearest, as players do.
int QuarterTurnsOf(const AVStream& stream);

// Width and height of a w x h picture after `turns` clockwise quarter turns.
inline int TurnedWidth(int turns, int w, int h) {
  return turns % 2 ? h : w;
}
inline int TurnedHeight(int turns, int w, int h) {
  return turns % 2 ? w : h;
}

// Writes the w x h picture `src` (3 bytes a pixel) turned clockwise by
// `turns` quarter turns into `dst`, which holds the turned size. The two
// must not overlap.
void TurnPicture(const uint8_t* src, int src_stride, int w, int h, int turns, uint8_t* dst,
                 int dst_stride);

}  // namespace media_detail
