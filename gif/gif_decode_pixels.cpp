// The image data of one frame: from the stream through the LZW decoder into
// the frame's Pixels, in display row order.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_messages.h"
#include "gif/gif_reader.h"
#include "gif/gif_stream_io.h"
#include "gif/gif_sub_image.h"
#include "gif/lzw_decoder.h"
#include "platform/gif_exception.h"

namespace {

// The decoder's view of the stream. The stream's size is asked once: it does
// not change while a frame is read, and asking a file for it costs calls.
class StreamLzwInput final : public gif_detail::LzwInput {
 public:
  StreamLzwInput(TStream* stream, TGIFSubImage* frame)
      : Stream(stream), Frame(frame), Position(stream->Position()), Size(stream->Size()) {}

  bool ReadByte(uint8_t& byte) override {
    if (Stream->Read(&byte, 1) != 1) {
      StreamEnded = true;
      return false;
    }
    ++Position;
    return true;
  }
  uint64_t Remaining() override { return Position < Size ? uint64_t(Size - Position) : 0; }
  void ReadExact(uint8_t* dst, size_t count) override {
    gif_io::ReadExact(Stream, dst, static_cast<int64_t>(count));
    Position += static_cast<int64_t>(count);
  }
  void Skip(uint64_t count) override {
    const uint64_t step = count < Remaining() ? count : Remaining();
    if (step == 0) return;
    Stream->Seek(static_cast<int64_t>(step), soCurrent);
    Position += static_cast<int64_t>(step);
  }
  void Warning(const char* message) override {
    if (std::strcmp(message, kMsgPrematureEnd) == 0) EndWarned = true;
    Frame->ReportWarning(1, message);
  }
  [[noreturn]] void Fail(const char* message) override { throw GIFException(message); }

  // The stream ended where a sub-block's length byte was due.
  bool Ended() const { return StreamEnded; }
  // "Premature end of data" has been reported for this frame.
  bool WarnedEnd() const { return EndWarned; }

 private:
  TStream* Stream;
  TGIFSubImage* Frame;
  int64_t Position;
  int64_t Size;
  bool StreamEnded = false;
  bool EndWarned = false;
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

// Decodes `count` pixels into a small scratch buffer, keeping none: the
// data is checked as a full decode checks it, at no memory. Answers whether
// all came.
bool DecodeDiscarding(gif_detail::LzwDecoder& decoder, size_t count) {
  constexpr size_t kChunk = 65536;
  auto scratch = std::make_unique_for_overwrite<uint8_t[]>(kChunk + gif_detail::LzwDecoder::kOvercopy);
  while (count > 0) {
    const size_t want = std::min(count, kChunk);
    if (decoder.DecodeRun(scratch.get(), want) < want) return false;
    count -= want;
  }
  return true;
}

}  // namespace

std::string LoadBudgetMessage() {
  return "Image data exceeds the memory budget of " + std::to_string(GIFLoadMemoryBudget >> 20) + " MB";
}

void DecodePixels(TGIFSubImage* frame, TStream* stream, int64_t& budgetLeft) {
  const int width = frame->ImageWidth();
  const int height = frame->ImageHeight();
  const int64_t size = int64_t{width} * height;
  if (size > GIFMaxFramePixels) throw GIFException(kMsgFrameTooLarge);
  frame->ReleasePixels();
  frame->PixelsNotKept = false;

  uint8_t minCodeSize = 0;
  if (!gif_io::TryReadByte(stream, minCodeSize)) {
    frame->ReportWarning(1, kMsgPrematureEnd);
    return;
  }
  // A clear code of 4096 or more would not fit the decoder's table.
  if (minCodeSize > gif_detail::kLzwMaxMinCodeSize) throw GIFException(kMsgInvalidGIFData);
  // Sizes 0 and 1 are outside the format (two colours take size 2); the data
  // is still decoded as written, but the frame may look different elsewhere.
  if (minCodeSize < 2) frame->ReportWarning(1, kMsgMinCodeSizeBelowTwo);
  // The pixels are taken only when the data holds bytes, so a file of frames
  // that declare a large size and carry no data costs no memory for them.
  uint8_t firstLength = 0;
  if (!gif_io::TryReadByte(stream, firstLength)) {
    frame->ReportWarning(1, kMsgPrematureEnd);
    return;
  }
  stream->Seek(-1, soCurrent);
  const uint8_t fill =
      frame->HasTransparency && frame->ControlExtension != nullptr ? frame->ControlExtension->TransparentIndex() : 0;
  const bool keep = frame->OwnerImage == nullptr || frame->OwnerImage->LoadPixels;
  if (firstLength != 0 && size > 0 && !keep) frame->PixelsNotKept = true;
  if (firstLength != 0 && size > 0 && keep) {
    if (size > budgetLeft) throw GIFException(LoadBudgetMessage());
    budgetLeft -= size;
    // Not zeroed: every pixel is decoded or filled below.
    frame->Pixels = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(size));
    frame->PixelsSize = size;
  }

  StreamLzwInput input(stream, frame);
  // About 60 KB of tables: on the heap, so painter threads with small stacks
  // can render frames that load.
  auto decoder = std::make_unique<gif_detail::LzwDecoder>(input, minCodeSize);
  uint8_t* pixels = frame->Pixels.get();
  bool complete = true;
  if (pixels != nullptr) {
    const size_t count = static_cast<size_t>(size);
    if (frame->IsInterlaced()) {
      std::memset(pixels, fill, count);
      complete = DecodeInterlaced(*decoder, pixels, width, height, fill);
    } else {
      const size_t decoded = decoder->DecodeRun(pixels, count);
      std::memset(pixels + decoded, fill, count - decoded);
      complete = decoded == count;
    }
  } else if (frame->PixelsNotKept) {
    complete = DecodeDiscarding(*decoder, static_cast<size_t>(size));
  }
  decoder->Finish();
  // A file cut right after a whole sub-block is as short as one cut inside it.
  if (!complete && input.Ended() && !input.WarnedEnd()) frame->ReportWarning(1, kMsgPrematureEnd);
}
