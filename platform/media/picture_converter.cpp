#include "platform/media/picture_converter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "platform/media/chroma_edges.h"
#include "platform/media/quarter_turn.h"
#include "platform/media/video_frame.h"

namespace media_detail {
namespace {

// Chroma is interpolated for every output pixel (full horizontal chroma,
// the filter's own vertical taps) with exact rounding, through the Lanczos
// filter: of swscale's filters it brings pictures closest to their source.
// Without these flags swscale repeats each chroma sample over its pixels.
constexpr int kScalerFlags = SWS_LANCZOS | SWS_FULL_CHR_H_INT | SWS_ACCURATE_RND;

bool SameColours(const PictureColours& a, const PictureColours& b) {
  return a.matrix == b.matrix && a.full_range == b.full_range && a.chroma_x == b.chroma_x &&
         a.chroma_y == b.chroma_y;
}

}  // namespace

PictureConverter::PictureConverter(int quarter_turns) : turns_(((quarter_turns % 4) + 4) % 4) {}

PictureConverter::~PictureConverter() {
  sws_freeContext(scaler_);
}

int PictureConverter::UprightWidth(int w, int h) const {
  return TurnedWidth(turns_, w, h);
}
int PictureConverter::UprightHeight(int w, int h) const {
  return TurnedHeight(turns_, w, h);
}

bool PictureConverter::Prepare(const AVFrame& f) {
  const PictureColours colours = ColoursOf(f);
  if (scaler_ && f.width == width_ && f.height == height_ && f.format == format_ &&
      SameColours(colours, colours_))
    return true;
  sws_freeContext(scaler_);
  scaler_ = sws_alloc_context();
  if (!scaler_) return false;
  av_opt_set_int(scaler_, "srcw", f.width, 0);
  av_opt_set_int(scaler_, "srch", f.height, 0);
  av_opt_set_int(scaler_, "src_format", f.format, 0);
  av_opt_set_int(scaler_, "dstw", f.width, 0);
  av_opt_set_int(scaler_, "dsth", f.height, 0);
  av_opt_set_int(scaler_, "dst_format", AV_PIX_FMT_BGR24, 0);
  av_opt_set_int(scaler_, "sws_flags", kScalerFlags, 0);
  av_opt_set_int(scaler_, "src_h_chr_pos", colours.chroma_x, 0);
  av_opt_set_int(scaler_, "src_v_chr_pos", colours.chroma_y, 0);
  if (sws_init_context(scaler_, nullptr, nullptr) < 0) {
    sws_freeContext(scaler_);
    scaler_ = nullptr;
    return false;
  }
  // RGB output is always full range; the matrix matters only for YCbCr
  // input, and swscale ignores it for RGB and grey sources.
  sws_setColorspaceDetails(scaler_, sws_getCoefficients(colours.matrix), colours.full_range ? 1 : 0,
                           sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
  width_ = f.width;
  height_ = f.height;
  format_ = f.format;
  colours_ = colours;
  return true;
}

bool PictureConverter::Convert(const AVFrame& f, uint8_t* dst, int stride) {
  if (f.width <= 0 || f.height <= 0 || !Prepare(f)) return false;
  if (turns_ == 0) {
    uint8_t* planes[4] = {dst, nullptr, nullptr, nullptr};
    const int strides[4] = {stride, 0, 0, 0};
    if (sws_scale(scaler_, f.data, f.linesize, 0, f.height, planes, strides) != f.height) return false;
    edges_.Sharpen(f, colours_, dst, stride);
    return true;
  }
  const int sideways_stride = TVideoFrame::StrideFor(f.width);
  sideways_.resize(static_cast<size_t>(sideways_stride) * f.height + kSlack);
  uint8_t* planes[4] = {sideways_.data(), nullptr, nullptr, nullptr};
  const int strides[4] = {sideways_stride, 0, 0, 0};
  if (sws_scale(scaler_, f.data, f.linesize, 0, f.height, planes, strides) != f.height)
    return false;
  edges_.Sharpen(f, colours_, sideways_.data(), sideways_stride);
  TurnPicture(sideways_.data(), sideways_stride, f.width, f.height, turns_, dst, stride);
  return true;
}

}  // namespace media_detail
