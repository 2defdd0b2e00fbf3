// TLzwCodeSink: packs LZW codes of varying width, least significant bit first, into the
// sub-block writer of a frame's image data. Shared by the encoder's coding loop and the index
// chooser, which codes the pixels it chooses for as it goes.
#pragma once

#include <cstdint>

#include "gif/gif_writer.h"

// A 64-bit accumulator emptied 32 bits at a time into a local buffer that goes to the
// sub-block writer in chunks. Not thread-safe; does not own the writer.
class TLzwCodeSink {
 public:
  TLzwCodeSink(TGIFWriter& packer, uint32_t bucket, int bits) : Packer(packer), Bucket(bucket), Bits(bits) {}

  void Put(uint32_t code, int size) {
    Bucket |= static_cast<uint64_t>(code) << Bits;
    Bits += size;
    if (Bits >= 32) {
      uint8_t* out = Buffer + Fill;
      out[0] = static_cast<uint8_t>(Bucket);
      out[1] = static_cast<uint8_t>(Bucket >> 8);
      out[2] = static_cast<uint8_t>(Bucket >> 16);
      out[3] = static_cast<uint8_t>(Bucket >> 24);
      Fill += 4;
      Bucket >>= 32;
      Bits -= 32;
      if (Fill >= kChunk) Drain();
    }
  }

  // Moves every whole byte to the writer; answers the bits left (fewer than 8).
  void Finish(uint32_t& bucket, int& bits) {
    while (Bits >= 8) {
      Buffer[Fill++] = static_cast<uint8_t>(Bucket);
      Bucket >>= 8;
      Bits -= 8;
    }
    Drain();
    bucket = static_cast<uint32_t>(Bucket);
    bits = Bits;
  }

 private:
  void Drain() {
    if (Fill > 0) Packer.Write(Buffer, Fill);
    Fill = 0;
  }

  static constexpr int kChunk = 4096;
  TGIFWriter& Packer;
  uint64_t Bucket;
  int Bits;
  int Fill = 0;
  uint8_t Buffer[kChunk + 8];
};
