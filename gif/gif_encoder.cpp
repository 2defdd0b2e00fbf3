/*
 * Produces the LZW image data of one frame. Encode sets the code sizes, the bit packer and the
 * pixel walk, runs the subclass's CompressPixels, then sends the end code, flushes the last
 * sub-block and writes a zero byte. TakePixel and NextPixel walk the pixels for CompressPixels.
 * EmitCode packs codes least significant bit first into BitBucket and passes whole bytes to the
 * TGIFWriter.
 */
#include "gif/gif_encoder.h"

#include "gif/gif_messages.h"
#include "platform/gif_exception.h"

uint16_t CodeMask(int bits) {
  static constexpr uint16_t kMasks[17] = {0x0000, 0x0001, 0x0003, 0x0007, 0x000F, 0x001F,
                                          0x003F, 0x007F, 0x00FF, 0x01FF, 0x03FF, 0x07FF,
                                          0x0FFF, 0x1FFF, 0x3FFF, 0x7FFF, 0xFFFF};
  return kMasks[bits];
}

TGIFEncoder::~TGIFEncoder() = default;

void TGIFEncoder::Encode(TStream* stream, int depth, int width, int height, bool interlaced,
                         const uint8_t* pixels, int colorLimit) {
  Stream = stream;
  LineLength = width;
  LineCount = height;
  InterlacedOrder = interlaced;
  PixelData = pixels;
  ColorLimit = colorLimit;

  // Depth 1 still gets a minimum code size of 2. Depth 8 gives 8, so codes start at 9 bits, with
  // clear 256, end 257 and the first free code 258.
  MinCodeSize = static_cast<uint8_t>(depth <= 1 ? 2 : depth);
  stream->WriteBuffer(&MinCodeSize, 1);

  StartCodeSize = MinCodeSize + 1;
  CodeSize = StartCodeSize;
  CodeLimit = CodeMask(StartCodeSize);
  ClearCodeValue = static_cast<uint16_t>(1u << MinCodeSize);
  EndCodeValue = static_cast<uint16_t>(ClearCodeValue + 1);
  FirstFreeCode = static_cast<uint16_t>(ClearCodeValue + 2);
  BitBucket = 0;
  BitCount = 0;
  ClearPending = false;

  // Progressive frames count every pixel at once; interlaced ones count one row, and NextPixel
  // reloads the count for each row.
  RowRemaining = interlaced ? width : static_cast<int64_t>(width) * height;
  Row = 0;
  PassIndex = 0;
  Cursor = pixels;

  Packer = std::make_unique<TGIFWriter>(*stream);
  try {
    // Null pixels or a zero dimension still give a stream that holds only the end code.
    if (PixelData != nullptr && LineLength > 0 && LineCount > 0) CompressPixels();
    EmitCode(EndCodeValue);
  } catch (...) {
    // Whatever was produced reaches the stream; the terminator is not written.
    try {
      if (Packer->HasPendingData()) Packer->FlushBlock();
    } catch (...) {
    }
    Packer.reset();
    throw;
  }
  if (Packer->HasPendingData()) Packer->FlushBlock();
  Packer.reset();

  const uint8_t terminator = 0;
  stream->WriteBuffer(&terminator, 1);
}

void TGIFEncoder::EmitCode(int code) {
  // With no bits waiting, the bucket is replaced, which drops any stale high bits; otherwise the
  // mask keeps only the waiting bits under the new code. Example: 3 waiting bits plus a 9-bit code
  // make 12, so one byte goes out and 4 bits remain.
  if (BitCount < 1)
    BitBucket = static_cast<uint32_t>(code);
  else
    BitBucket = (static_cast<uint32_t>(code) << BitCount) | (BitBucket & CodeMask(BitCount));
  BitCount += CodeSize;
  while (BitCount >= 8) {
    Packer->PutByte(static_cast<uint8_t>(BitBucket));
    BitBucket >>= 8;
    BitCount -= 8;
  }
  if (code == EndCodeValue) {
    // After the end code, the leftover bits go out as one byte padded with zeros.
    while (BitCount > 0) {
      Packer->PutByte(static_cast<uint8_t>(BitBucket));
      BitBucket >>= 8;
      BitCount -= 8;
    }
    BitCount = 0;
  }
}

void TGIFEncoder::EmitClear() {
  ClearPending = true;
  EmitCode(ClearCodeValue);
}

bool TGIFEncoder::NextPixel() {
  if (--RowRemaining >= 1) return true;
  if (!InterlacedOrder) return false;

  RowRemaining = LineLength;
  static constexpr int kStep[4] = {8, 8, 4, 2};
  static constexpr int kStart[4] = {0, 4, 2, 1};
  Row += kStep[PassIndex];
  // Skips passes that have no rows. For height 5 the rows come as 0, 4, 2, 1, 3.
  while (Row >= LineCount && PassIndex < 3) {
    ++PassIndex;
    Row = kStart[PassIndex];
  }
  if (Row >= LineCount) return false;
  Cursor = PixelData + static_cast<int64_t>(Row) * LineLength;
  return true;
}

uint8_t TGIFEncoder::TakePixel() {
  const uint8_t c = *Cursor++;
  if (c >= ColorLimit) ColorNotInTable();
  return c;
}

void TGIFEncoder::ColorNotInTable() const { throw GIFException(kMsgColorNotInTable); }
