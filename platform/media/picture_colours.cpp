#include "platform/media/picture_colours.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace media_detail {
namespace {

// Decoders copy these tags from the stream as they stand, so a field may hold
// a number its enum does not name; it is read as a plain int.
template <typename Enum>
int TagOf(const Enum& tag) {
  static_assert(sizeof(Enum) == sizeof(int));
  int value;
  std::memcpy(&value, &tag, sizeof value);
  return value;
}

int MatrixOf(const AVFrame& f) {
  switch (TagOf(f.colorspace)) {
    case AVCOL_SPC_BT709:
      return SWS_CS_ITU709;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
      return SWS_CS_ITU601;
    case AVCOL_SPC_SMPTE240M:
      return SWS_CS_SMPTE240M;
    case AVCOL_SPC_FCC:
      return SWS_CS_FCC;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
      return SWS_CS_BT2020;
    default:
      break;
  }
  // What players assume of an untagged picture: HD sources are BT.709.
  return f.width >= 1280 || f.height > 576 ? SWS_CS_ITU709 : SWS_CS_ITU601;
}

bool IsJpegStyle(int format) {
  switch (format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
      return true;
    default:
      return false;
  }
}

}  // namespace

PictureColours ColoursOf(const AVFrame& f) {
  PictureColours c;
  c.matrix = MatrixOf(f);
  const int range = TagOf(f.color_range);
  c.full_range = range == AVCOL_RANGE_JPEG ||
                (range == AVCOL_RANGE_UNSPECIFIED && IsJpegStyle(f.format));
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f.format));
  const bool subsampled = d && (d->log2_chroma_w > 0 || d->log2_chroma_h > 0);
  int x = 0, y = 0;
  const int location = TagOf(f.chroma_location);
  if (subsampled && location > AVCHROMA_LOC_UNSPECIFIED && location < AVCHROMA_LOC_NB &&
      avcodec_enum_to_chroma_pos(&x, &y, static_cast<AVChromaLocation>(location)) >= 0) {
    // Positions are given for 4:2:0; a format subsampled only across keeps
    // its chroma on the luma rows.
    c.chroma_x = d->log2_chroma_w > 0 ? x : 0;
    c.chroma_y = d->log2_chroma_h > 0 ? y : 0;
  }
  return c;
}

}  // namespace media_detail
