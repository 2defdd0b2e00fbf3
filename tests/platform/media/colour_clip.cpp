/*
 * Builds a known RGB picture, turns it into a short lossless FFV1 clip in Matroska with FFmpeg's
 * scaler and encoder, and scores a decoded BGR picture against the original. TestPicture's result
 * is both MakeColourClip's input and PsnrAgainst's truth. The scaler converts the picture once,
 * and that one converted frame is encoded as every frame of the clip. Each FFmpeg object is held
 * by a unique_ptr with its own free call, so a throw at any step releases what was made before it.
 */
#include "tests/platform/media/colour_clip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace test_clips {
namespace {

// FFmpeg reports failure as a negative code; zero and positive results pass, and a failure puts
// the step name and the raw code into the message.
void Check(int result, const char* step) {
  if (result < 0)
    throw std::runtime_error(std::string("colour clip: ") + step + " failed (" +
                             std::to_string(result) + ")");
}

// Only BT.709 and BT.2020 non-constant luminance get their own swscale coefficients; every other
// value, SMPTE 170M and unspecified included, uses the BT.601 set.
int SwsMatrix(int colorspace) {
  switch (colorspace) {
    case AVCOL_SPC_BT709:
      return SWS_CS_ITU709;
    case AVCOL_SPC_BT2020_NCL:
      return SWS_CS_BT2020;
    default:
      return SWS_CS_ITU601;
  }
}

// Clamps into 0..255 before rounding to nearest, so 255.6 gives 255 and -3.2 gives 0.
uint8_t Clamp(double v) {
  return static_cast<uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, v))));
}

}  // namespace

RgbPicture TestPicture(int width, int height, bool lens) {
  RgbPicture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
  const uint8_t patches[6][3] = {{230, 20, 30},  {20, 200, 40},  {30, 40, 220},
                                 {240, 220, 20}, {200, 30, 200}, {20, 210, 220}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* px = &p.rgb[(static_cast<size_t>(y) * width + x) * 3];
      // u and v run from 0 to just under 1 across and down; the top half, the bottom-left quarter
      // and the bottom-right quarter each get their own pattern.
      const double u = double(x) / width, v = double(y) / height;
      if (v < 0.5) {
        // Hue around the colour wheel across, lightness down.
        const double hue = u * 6.283185307, light = 0.25 + v;
        // The three channels follow one cosine a third of a turn apart, so each hue peaks in one
        // channel; light stays within 0.25..0.75 because v is under 0.5 here.
        px[0] = Clamp(255 * light * (0.5 + 0.5 * std::cos(hue)));
        px[1] = Clamp(255 * light * (0.5 + 0.5 * std::cos(hue - 2.094395102)));
        px[2] = Clamp(255 * light * (0.5 + 0.5 * std::cos(hue + 2.094395102)));
      } else if (u < 0.5) {
        // Saturated patches, 1/12 of the width each, sharp edges.
        const int patch = (x * 12 / width + y * 8 / height) % 6;
        // At 640 x 480, pixel (100, 300) gives 100 * 12 / 640 = 1 and 300 * 8 / 480 = 5, so patch
        // (1 + 5) % 6 = 0; the row term shifts the colours from band to band.
        for (int c = 0; c < 3; ++c) px[c] = patches[patch][c];
      } else {
        // Fine grey detail over a soft warm ramp.
        const double detail = ((x / 2 + y / 3) % 5) * 18.0;
        // The detail adds 0, 18, 36, 54 or 72 equally to all three channels, so it stays grey over
        // the ramp.
        px[0] = Clamp(90 + 80 * u + detail);
        px[1] = Clamp(70 + 60 * v + detail);
        px[2] = Clamp(60 + detail);
      }
    }
  }
  if (!lens) return p;
  // Blurred a little, as a camera's lens does: no colour edge is sharper
  // than a pixel or two.
  const int kernel[5] = {1, 4, 6, 4, 1};
  // The 1-4-6-4-1 kernel sums to 16 and runs as two one-dimensional passes through this buffer.
  std::vector<uint8_t> pass(p.rgb.size());
  // Pass 0 reads p.rgb and writes across into pass; pass 1 reads pass and writes down back into
  // p.rgb, so the result ends in p.
  for (int direction = 0; direction < 2; ++direction) {
    const std::vector<uint8_t>& in = direction == 0 ? p.rgb : pass;
    std::vector<uint8_t>& out = direction == 0 ? pass : p.rgb;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) {
          int sum = 0;
          for (int k = -2; k <= 2; ++k) {
            const int sx = direction == 0 ? std::clamp(x + k, 0, width - 1) : x;
            const int sy = direction == 1 ? std::clamp(y + k, 0, height - 1) : y;
            sum += kernel[k + 2] * in[(static_cast<size_t>(sy) * width + sx) * 3 + c];
          }
          // Taps outside the picture repeat the edge pixel, and +8 rounds the division: beside a
          // 0|255 edge the taps 0, 0, 0, 255, 255 give (1275 + 8) / 16 = 80.
          out[(static_cast<size_t>(y) * width + x) * 3 + c] = static_cast<uint8_t>((sum + 8) / 16);
        }
  }
  return p;
}

void MakeColourClip(const std::string& path, const RgbPicture& picture,
                    const ColourClipOptions& o) {
  // The log level is process-wide, so this silences FFmpeg for every later caller too.
  av_log_set_level(AV_LOG_QUIET);
  const auto format = static_cast<AVPixelFormat>(o.pixel_format);
  // RGB to YCbCr as FFmpeg's scale filter writes it, at the chosen siting.
  SwsContext* sws = sws_alloc_context();
  if (!sws) throw std::runtime_error("colour clip: no scaler");
  std::unique_ptr<SwsContext, void (*)(SwsContext*)> scaler(sws, sws_freeContext);
  av_opt_set_int(sws, "srcw", picture.width, 0);
  av_opt_set_int(sws, "srch", picture.height, 0);
  av_opt_set_int(sws, "src_format", AV_PIX_FMT_RGB24, 0);
  av_opt_set_int(sws, "dstw", o.width, 0);
  av_opt_set_int(sws, "dsth", o.height, 0);
  av_opt_set_int(sws, "dst_format", format, 0);
  av_opt_set_int(sws, "sws_flags", SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, 0);
  if (o.chroma_location != AVCHROMA_LOC_UNSPECIFIED) {
    int x = 0, y = 0;
    avcodec_enum_to_chroma_pos(&x, &y, static_cast<AVChromaLocation>(o.chroma_location));
    av_opt_set_int(sws, "dst_h_chr_pos", x, 0);
    av_opt_set_int(sws, "dst_v_chr_pos", y, 0);
  }
  Check(sws_init_context(sws, nullptr, nullptr), "scaler");
  // The RGB source is taken as full range with default coefficients; the output uses the option's
  // matrix and range, brightness 0, and contrast and saturation of 1 << 16, which is 1.0 in 16.16
  // fixed point.
  sws_setColorspaceDetails(sws, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                           sws_getCoefficients(SwsMatrix(o.matrix)), o.full_range ? 1 : 0, 0,
                           1 << 16, 1 << 16);

  AVFormatContext* raw = nullptr;
  Check(avformat_alloc_output_context2(&raw, nullptr, "matroska", path.c_str()), "muxer");
  // The deleter closes the output only if avio_open got that far, so a throw before it frees just
  // the context.
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> out(raw, [](AVFormatContext* f) {
    if (f->pb) avio_closep(&f->pb);
    avformat_free_context(f);
  });
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FFV1);
  if (!codec) throw std::runtime_error("colour clip: no FFV1 encoder");
  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> enc(
      avcodec_alloc_context3(codec), [](AVCodecContext* c) { avcodec_free_context(&c); });
  AVCodecContext* c = enc.get();
  c->width = o.width;
  c->height = o.height;
  c->pix_fmt = format;
  c->time_base = AVRational{1, 25};
  c->framerate = AVRational{25, 1};
  // Untagged clips leave the encoder's colour fields at their defaults, so the file states no
  // matrix, range or siting and the decoder must choose its own.
  if (o.tagged) {
    c->colorspace = static_cast<AVColorSpace>(o.matrix);
    c->color_range = o.full_range ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    c->chroma_sample_location = static_cast<AVChromaLocation>(o.chroma_location);
  }
  // Stream parameters are copied after the encoder opens, so they reflect the opened encoder.
  Check(avcodec_open2(c, codec, nullptr), "open encoder");
  AVStream* st = avformat_new_stream(out.get(), nullptr);
  if (!st) throw std::runtime_error("colour clip: no stream");
  // Writing the header may replace this time base, which is why drain rescales every packet.
  st->time_base = c->time_base;
  Check(avcodec_parameters_from_context(st->codecpar, c), "stream parameters");
  // The "file:" prefix makes FFmpeg read the whole path as a file name, even one holding a colon.
  Check(avio_open(&out->pb, ("file:" + path).c_str(), AVIO_FLAG_WRITE), "open output");
  Check(avformat_write_header(out.get(), nullptr), "header");

  std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(),
                                                     [](AVFrame* f) { av_frame_free(&f); });
  frame->format = format;
  frame->width = o.width;
  frame->height = o.height;
  Check(av_frame_get_buffer(frame.get(), 0), "frame");
  // swscale's vector code reads a little past the last pixel of its input.
  std::vector<uint8_t> padded(picture.rgb.size() + 64);
  std::copy(picture.rgb.begin(), picture.rgb.end(), padded.begin());
  const uint8_t* src[4] = {padded.data(), nullptr, nullptr, nullptr};
  const int src_stride[4] = {picture.width * 3, 0, 0, 0};
  sws_scale(sws, src, src_stride, 0, picture.height, frame->data, frame->linesize);
  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(),
                                                        [](AVPacket* p) { av_packet_free(&p); });
  // Sends one frame, or nullptr to flush, then writes each ready packet; receiving stops at the
  // first non-zero result, which covers both needing more input and end of stream.
  auto drain = [&](const AVFrame* f) {
    Check(avcodec_send_frame(c, f), "encode");
    while (avcodec_receive_packet(c, packet.get()) == 0) {
      av_packet_rescale_ts(packet.get(), c->time_base, st->time_base);
      packet->stream_index = st->index;
      Check(av_interleaved_write_frame(out.get(), packet.get()), "write");
    }
  };
  for (int i = 0; i < o.frames; ++i) {
    frame->pts = i;
    drain(frame.get());
  }
  // The flush gets out every packet the encoder still holds before the trailer is written.
  drain(nullptr);
  Check(av_write_trailer(out.get()), "trailer");
}

// bgr must hold truth.height rows of at least truth.width * 3 bytes each.
double PsnrAgainst(const RgbPicture& truth, const uint8_t* bgr, int stride) {
  double sum = 0;
  for (int y = 0; y < truth.height; ++y) {
    const uint8_t* t = &truth.rgb[static_cast<size_t>(y) * truth.width * 3];
    const uint8_t* d = bgr + static_cast<size_t>(y) * stride;
    for (int x = 0; x < truth.width; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        // Truth channel ch of R, G, B pairs with decoded byte 2 - ch, since the decoded picture is
        // stored B, G, R.
        const double e = double(t[x * 3 + ch]) - d[x * 3 + 2 - ch];
        sum += e * e;
      }
  }
  const double mse = sum / (double(truth.width) * truth.height * 3);
  // Equal pictures would divide by zero, so they report 99 dB; an MSE of 1 gives 10 *
  // log10(65025), about 48.1 dB.
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace test_clips
