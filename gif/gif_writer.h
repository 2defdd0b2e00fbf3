// The GIF byte stream as Vaglo writes it, and the sub-block writer that carries image data.
//
// All multi-byte fields are little-endian. A file is:
//
//   Header (13 bytes, then the optional global colour table)
//   +-----+-----+-----+-----+-----+-----+-------+-------+-------+-------+-------+-------+-------+
//   | 'G' | 'I' | 'F' | '8' |'7/9'| 'a' | LogicalWidth  | LogicalHeight | Flags | BgIdx | Aspect|
//   +-----+-----+-----+-----+-----+-----+-------+-------+-------+-------+-------+-------+-------+
//   Flags: bit 7 global table present, bits 4-6 colour resolution, bit 3 sorted, bits 0-2 s.
//   A colour table holds 2^(s+1) entries of (red, green, blue); unused entries are zero.
//
//   Per frame, in this order:
//     extensions   0x21 | label | body ... | 0x00
//                  0xF9 graphic control: 04 | flags | delay lo | delay hi | transparent | 00
//                       flags: bit 0 transparent, bit 1 user input, bits 2-4 disposal
//                  0xFF application: 0B | 8-byte id | 3-byte auth | sub-blocks | 00
//                       loop payload: 03 01 count lo count hi [05 02 buffer size x4] 00
//                  0xFE comment: text sub-blocks | 00
//                  0x01 plain text: 0C | 12-byte grid | text sub-blocks | 00
//     descriptor   0x2C | left | top | width | height | flags        (10 bytes)
//                  flags: bit 7 local table, bit 6 interlaced, bit 5 sorted, bits 0-2 s
//     local table  (when flags bit 7)
//     image data   min code size | sub-blocks | 0x00
//   Trailer: 0x3B
//
// A sub-block is a length byte (1..255) followed by that many bytes; a zero length byte ends a
// sequence of sub-blocks. Every image-data sub-block but the last carries 255 bytes.
//
// Image data codes (LZW, least significant bit first across bytes and sub-blocks):
//   MinCodeSize = colour depth, at least 2. Clear = 2^MinCodeSize, End = Clear + 1, the first
//   string code is Clear + 2. Codes start MinCodeSize + 1 bits wide. The width grows by one bit
//   after a code is emitted while the next free code exceeds 2^width - 1, never beyond 12 bits.
//   When code 4095 would be assigned next, a Clear is sent instead (at 12 bits) and coding
//   restarts at MinCodeSize + 1 bits with an empty dictionary.
#pragma once

#include <cstdint>

#include "platform/stream.h"

// A write-only stream over another stream. Reading, positioning and plain writes through the
// base are refused with "Invalid stream operation". Does not own the target stream.
class TGIFStream : public TStream {
 public:
  explicit TGIFStream(TStream& target) : TargetStream(target) {}

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override;
  void SetSize(int64_t newSize) override;

 protected:
  TStream& TargetStream;
};

// Cuts a byte stream into GIF data sub-blocks of at most 255 bytes. Each full sub-block reaches
// the target in a single 256-byte write. FlushBlock writes a partly filled one; the destructor
// flushes what is pending, swallowing errors (call FlushBlock first to see them).
class TGIFWriter : public TGIFStream {
 public:
  explicit TGIFWriter(TStream& target) : TGIFStream(target) {}
  ~TGIFWriter() override;
  TGIFWriter(const TGIFWriter&) = delete;
  TGIFWriter& operator=(const TGIFWriter&) = delete;

  // Appends count bytes; answers count.
  int64_t Write(const void* buffer, int64_t count) override;

  void PutByte(uint8_t b) {
    PendingData = true;
    BlockBuffer[BlockFill++] = b;
    if (BlockFill >= kBlockSize) FlushBlock();
  }

  // Writes the pending sub-block, if any.
  void FlushBlock();

  bool HasPendingData() const { return PendingData; }

 private:
  static constexpr int kBlockSize = 256;
  uint8_t BlockBuffer[kBlockSize];  // [0] = length, [1..255] = data
  int BlockFill = 1;                // used bytes including the length byte
  bool PendingData = false;
};
