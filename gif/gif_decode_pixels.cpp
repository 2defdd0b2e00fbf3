// The image data of one frame: from the stream through the LZW decoder into
// the frame's Pixels, in display row order.
#include <algorithm>
#include <cstring>
#include <memory>

#include "gif/gif_exception.h"
#include "gif/gif_extensions.h"
#include "gif/gif_messages.h"
#include "gif/gif_reader.h"
#include "gif/gif_stream_io.h"
#include "gif/gif_sub_image.h"
#include "gif/lzw_decoder.h"

namespace {

// The decoder's view of the stream. The stream's size is asked once: it does
// not change while a frame is read, and asking a file for it costs calls.
class StreamLzwInput final : public gif_detail::LzwInput {
 public:
  StreamLzwInput(TStream* stream, TGIFSubImage* frame)
      : stream_(stream), frame_(frame), position_(stream->Position()), size_(stream->Size()) {}

  bool ReadByte(uint8_t& byte) override {
    if (stream_->Read(&byte, 1) != 1) return false;
    ++position_;
    return true;
  }
  uint64_t Remaining() override { return position_ < size_ ? uint64_t(size_ - position_) : 0; }
  void ReadExact(uint8_t* dst, size_t count) override {
    gif_io::ReadExact(stream_, dst, static_cast<int64_t>(count));
    position_ += static_cast<int64_t>(count);
  }
  void Skip(uint64_t count) override {
    const uint64_t step = count < Remaining() ? count : Remaining();
    if (step == 0) return;
    stream_->Seek(static_cast<int64_t>(step), soCurrent);
    position_ += static_cast<int64_t>(step);
  }
  void Warning(const char* message) override { frame_->ReportWarning(1, message); }
  [[noreturn]] void Fail(const char* message) override { throw GIFException(message); }

 private:
  TStream* stream_;
  TGIFSubImage* frame_;
  int64_t position_;
  int64_t size_;
};

// Rows in the order interlaced data stores them: every 8th row from 0, every
// 8th from 4, every 4th from 2, every 2nd from 1.
// Fills what an early stop may have overwritten after the last pixel.
void RestoreFill(uint8_t* dst, size_t decoded, size_t count, uint8_t fill) {
  if (decoded < count)
    std::memset(dst + decoded, fill, std::min(count - decoded, gif_detail::LzwDecoder::kOvercopy));
}

bool DecodeInterlaced(gif_detail::LzwDecoder& decoder, uint8_t* pixels, int width, int height, uint8_t fill) {
  static constexpr int kStart[4] = {0, 4, 2, 1};
  static constexpr int kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int row = kStart[pass]; row < height; row += kStep[pass]) {
      uint8_t* dst = pixels + static_cast<int64_t>(row) * width;
      const size_t decoded = decoder.DecodeRun(dst, static_cast<size_t>(width));
      if (decoded < static_cast<size_t>(width)) {
        RestoreFill(dst, decoded, static_cast<size_t>(width), fill);
        return false;
      }
    }
  }
  return true;
}

}  // namespace

void DecodePixels(TGIFSubImage* frame, TStream* stream) {
  const int width = frame->ImageWidth();
  const int height = frame->ImageHeight();
  if (int64_t{width} * height > GIFMaxFramePixels) throw GIFException(kMsgFrameTooLarge);

  frame->AllocatePixels();
  const uint8_t fill =
      frame->HasTransparency && frame->ControlExtension != nullptr ? frame->ControlExtension->TransparentIndex() : 0;
  if (fill != 0 && frame->Pixels) std::memset(frame->Pixels.get(), fill, static_cast<size_t>(frame->PixelsSize));

  uint8_t minCodeSize = 0;
  if (!gif_io::TryReadByte(stream, minCodeSize)) return;
  // A clear code of 4096 or more would not fit the decoder's table.
  if (minCodeSize > gif_detail::kLzwMaxMinCodeSize) throw GIFException(kMsgInvalidGIFData);

  StreamLzwInput input(stream, frame);
  // About 60 KB of tables: on the heap, so painter threads with small stacks
  // can render frames that load.
  auto decoder = std::make_unique<gif_detail::LzwDecoder>(input, minCodeSize);
  uint8_t* pixels = frame->Pixels.get();
  if (pixels != nullptr) {
    if (frame->IsInterlaced()) {
      DecodeInterlaced(*decoder, pixels, width, height, fill);
    } else {
      const size_t count = static_cast<size_t>(frame->PixelsSize);
      RestoreFill(pixels, decoder->DecodeRun(pixels, count), count, fill);
    }
  }
  decoder->Finish();
}
