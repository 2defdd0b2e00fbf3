/*
 * Reads a stream's display matrix as clockwise quarter turns and turns 24-bit pictures by that
 * count; PictureConverter calls TurnPicture after converting to BGR.
 */
#include "platform/media/quarter_turn.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <cmath>
#include <cstring>

namespace media_detail {

int QuarterTurnsOf(const AVStream& stream) {
  const auto* matrix = reinterpret_cast<const int32_t*>(
      av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
  if (!matrix) return 0;
  // The matrix turns counter-clockwise by this angle; NaN for a degenerate one.
  const double angle = av_display_rotation_get(matrix);
  if (!std::isfinite(angle)) return 0;
  // The angle is counter-clockwise, hence the minus: -90 gives 1, while 90 gives -1, which the
  // next line maps to 3.
  const long quarters = std::lround(-angle / 90.0);
  return static_cast<int>(((quarters % 4) + 4) % 4);
}

void TurnPicture(const uint8_t* src, int src_stride, int w, int h, int turns, uint8_t* dst,
                 int dst_stride) {
  turns &= 3;
  const int tw = TurnedWidth(turns, w, h);
  const int th = TurnedHeight(turns, w, h);
  for (int y = 0; y < th; ++y) {
    uint8_t* out = dst + static_cast<ptrdiff_t>(y) * dst_stride;
    // The source pixel shown at (x, y): walk it along one source row or column.
    const uint8_t* in;
    ptrdiff_t step;
    switch (turns) {
      case 0:
        in = src + static_cast<ptrdiff_t>(y) * src_stride;
        step = 3;
        break;
      // One turn: output row y is source column y, read from the bottom row up.
      case 1:
        in = src + static_cast<ptrdiff_t>(h - 1) * src_stride + y * 3;
        step = -src_stride;
        break;
      // Half turn: source row h-1-y, read right to left.
      case 2:
        in = src + static_cast<ptrdiff_t>(h - 1 - y) * src_stride + (w - 1) * 3;
        step = -3;
        break;
      // Three turns: source column w-1-y, read top to bottom.
      default:
        in = src + (w - 1 - y) * 3;
        step = src_stride;
        break;
    }
    for (int x = 0; x < tw; ++x, in += step, out += 3) std::memcpy(out, in, 3);
  }
}

}  // namespace media_detail
