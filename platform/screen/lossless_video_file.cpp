/*
 * Writes pictures into a Matroska file as lossless FFV1 video. The constructor sets up the
 * container, the encoder, one reusable frame, a packet and a 24-to-32-bit converter, and writes
 * the header before any picture arrives. Add converts each picture into the frame and encodes it
 * with its millisecond time. Finish drains the encoder and writes the trailer. Close frees
 * whatever was made, both when the constructor fails and in the destructor.
 */
#include "platform/screen/lossless_video_file.h"

#include "platform/screen/screen_source.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libswscale/swscale.h>
}

namespace {

// Milliseconds: the unit of Matroska's times.
constexpr AVRational kMilliseconds{1, 1000};

std::string AvErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

TLosslessVideoFile::TLosslessVideoFile(const std::string& path, int width, int height)
    : path_(path), width_(width), height_(height) {
  // Close frees the partial setup before the throw, because a destructor does not run for an
  // object whose constructor throws.
  const auto fail = [&](const std::string& why) {
    Close();
    throw EScreenError("cannot write the video " + path_ + ": " + why);
  };
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FFV1);
  if (codec == nullptr) fail("FFmpeg has no FFV1 encoder");
  int result = avformat_alloc_output_context2(&output_, nullptr, "matroska", path.c_str());
  if (result < 0) fail(AvErrorText(result));
  AVStream* stream = avformat_new_stream(output_, nullptr);
  encoder_ = avcodec_alloc_context3(codec);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (stream == nullptr || encoder_ == nullptr || frame_ == nullptr || packet_ == nullptr)
    fail("out of memory");
  encoder_->width = width;
  encoder_->height = height;
  // 32-bit blue, green, red: FFV1 codes it without loss, like planar RGB.
  encoder_->pix_fmt = AV_PIX_FMT_BGR0;
  encoder_->time_base = kMilliseconds;
  encoder_->level = 3;  // version 3: slices coded on several threads, each checked by a CRC
  encoder_->thread_count = 0;
  if (output_->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if ((result = avcodec_open2(encoder_, codec, nullptr)) < 0) fail(AvErrorText(result));
  if ((result = avcodec_parameters_from_context(stream->codecpar, encoder_)) < 0)
    fail(AvErrorText(result));
  stream->time_base = kMilliseconds;
  if ((result = avio_open(&output_->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
    fail(AvErrorText(result));
  if ((result = avformat_write_header(output_, nullptr)) < 0) fail(AvErrorText(result));
  frame_->format = AV_PIX_FMT_BGR0;
  frame_->width = width;
  frame_->height = height;
  if ((result = av_frame_get_buffer(frame_, 0)) < 0) fail(AvErrorText(result));
  // Both sides have the same size, so SWS_POINT only repacks each pixel with a fourth byte and
  // does no scaling.
  convert_ = sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, AV_PIX_FMT_BGR0,
                            SWS_POINT, nullptr, nullptr, nullptr);
  if (convert_ == nullptr) fail("no conversion from 24-bit pictures");
}

TLosslessVideoFile::~TLosslessVideoFile() {
  Close();
}

void TLosslessVideoFile::Add(const TPixelView& picture, int64_t time_ms) {
  if (picture.width != width_ || picture.height != height_ ||
      picture.layout != TPixelLayout::Bgr24) {
    throw EScreenError("cannot write the video " + path_ + ": a picture of another size or kind");
  }
  // The encoder may still hold a reference to the last frame's buffer. This gives the frame a
  // buffer of its own before it is overwritten.
  const int result = av_frame_make_writable(frame_);
  if (result < 0)
    throw EScreenError("cannot write the video " + path_ + ": " + AvErrorText(result));
  const uint8_t* source[4] = {picture.pixels};
  const int source_stride[4] = {static_cast<int>(picture.stride)};
  sws_scale(convert_, source, source_stride, 0, height_, frame_->data, frame_->linesize);
  // The time is in milliseconds, the encoder's time base, so a picture taken at 1500 ms gets pts
  // 1500.
  frame_->pts = time_ms;
  Encode(frame_);
}

void TLosslessVideoFile::Finish() {
  // A null frame tells the encoder that no more pictures follow, so Encode drains the packets it
  // still holds until end of file.
  Encode(nullptr);
  const int result = av_write_trailer(output_);
  if (result < 0)
    throw EScreenError("cannot write the video " + path_ + ": " + AvErrorText(result));
  avio_closep(&output_->pb);
}

void TLosslessVideoFile::Encode(AVFrame* frame) {
  int result = avcodec_send_frame(encoder_, frame);
  // Each frame sent may yield zero or more packets. EAGAIN (the encoder wants more input) and EOF
  // (it is drained) are the normal ends; any other negative result, from receiving or writing,
  // falls through to the throw.
  while (result >= 0) {
    result = avcodec_receive_packet(encoder_, packet_);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
    if (result < 0) break;
    // avformat_write_header may change the stream's time base, so packet times are rescaled from
    // the encoder's milliseconds to whatever the stream ended up with.
    av_packet_rescale_ts(packet_, encoder_->time_base, output_->streams[0]->time_base);
    packet_->stream_index = 0;
    result = av_interleaved_write_frame(output_, packet_);
  }
  throw EScreenError("cannot write the video " + path_ + ": " + AvErrorText(result));
}

void TLosslessVideoFile::Close() {
  sws_freeContext(convert_);
  convert_ = nullptr;
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&encoder_);
  if (output_ != nullptr) {
    if (output_->pb != nullptr) avio_closep(&output_->pb);
    avformat_free_context(output_);
    output_ = nullptr;
  }
}
