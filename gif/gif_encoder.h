// Base of the image data encoders: writes the minimum code size byte, packs variable-width
// codes least significant bit first into sub-blocks, walks the pixels in display or interlaced
// row order, and ends the data with the end code and the zero terminator.
//
// An encoder serves one Encode call at a time and is not thread-safe; it does not own the
// stream or the pixels it is given.
#pragma once

#include <cstdint>
#include <memory>

#include "gif/gif_writer.h"
#include "platform/stream.h"

// 2^bits - 1 as a 16-bit value, for bits 0..16.
uint16_t CodeMask(int bits);

class TGIFEncoder {
 public:
  virtual ~TGIFEncoder();

  // Writes the complete image data of one frame: the minimum code size byte (depth, at least
  // 2), the codes in sub-blocks, and the terminator. pixels holds width x height colour indices,
  // rows top to bottom; every index must be below colorLimit ("Color not in color table"
  // otherwise: the bytes produced so far are flushed and the terminator is not written).
  void Encode(TStream* stream, int depth, int width, int height, bool interlaced,
              const uint8_t* pixels, int colorLimit);

 protected:
  // Packs code at the current CodeSize.
  virtual void EmitCode(int code);
  // Sends the clear code at the current CodeSize and marks the clear as pending.
  virtual void EmitClear();
  virtual void CompressPixels() = 0;

  // Called after a pixel has been read at Cursor; answers whether another follows and leaves
  // Cursor on it (moving to the next interlace row when a row is done).
  bool NextPixel();

  // Reads the pixel at Cursor and checks it against ColorLimit.
  uint8_t TakePixel();
  [[noreturn]] void ColorNotInTable() const;

  int ColorLimit = 0;
  uint8_t MinCodeSize = 0;
  TStream* Stream = nullptr;
  int LineLength = 0;
  int LineCount = 0;
  bool InterlacedOrder = false;
  const uint8_t* PixelData = nullptr;
  std::unique_ptr<TGIFWriter> Packer;
  uint32_t BitBucket = 0;
  int BitCount = 0;
  bool ClearPending = false;
  int CodeSize = 0;
  int StartCodeSize = 0;
  uint16_t CodeLimit = 0;
  uint16_t ClearCodeValue = 0;
  uint16_t EndCodeValue = 0;
  uint16_t FirstFreeCode = 0;
  const uint8_t* Cursor = nullptr;
  int64_t RowRemaining = 0;
  int Row = 0;
  int PassIndex = 0;
};

// Calls fn(rowPointer, length) for each run of consecutive pixels in coding order: the whole
// buffer at once for progressive frames, row by row in the four-pass order for interlaced ones.
template <typename Fn>
void ForEachPixelRun(const uint8_t* pixels, int width, int height, bool interlaced, Fn&& fn) {
  if (!interlaced) {
    fn(pixels, static_cast<int64_t>(width) * height);
    return;
  }
  static constexpr int kStart[4] = {0, 4, 2, 1};
  static constexpr int kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int row = kStart[pass]; row < height; row += kStep[pass])
      fn(pixels + static_cast<int64_t>(row) * width, static_cast<int64_t>(width));
}
