// Application extensions: the base class with its 11-byte identity, the loop count extension
// ("NETSCAPE2.0", also read as "ANIMEXTS1.0") and any other application extension kept as raw
// sub-blocks.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "gif/gif_extensions.h"

// An 8-byte application identifier followed by a 3-byte authentication code.
using TGIFApplicationId = std::array<uint8_t, 11>;
TGIFApplicationId MakeApplicationId(std::string_view text);  // first 11 bytes, zero-padded

class TGIFApplicationExtension : public TGIFExtension {
 public:
  // The registry's class for label 0xFF. Its instances are made as TGIFUnknownAppExtension,
  // so a block whose identity block is longer than 11 bytes is kept as raw sub-blocks.
  static const TGIFExtensionClass ClassInfo;

  explicit TGIFApplicationExtension(TGIFSubImage* frame);

  uint8_t LabelByte() const override { return kLabelApplication; }

  virtual void WritePayload(TStream* stream) = 0;
  virtual void ReadPayload(TStream* stream) = 0;

  TGIFApplicationId ApplicationId{};

 protected:
  // 0x0B, the 11 identity bytes, then the payload.
  void WriteBody(TStream* stream) override;
  // Block size 10: a 10-byte identity (11th byte 0); 11 or more: 11 bytes, the rest skipped;
  // anything else raises "Unsupported Application Extension block size". Then the payload.
  void ReadBody(TStream* stream) override;
};

// The application classes' answer to ResolveClass: the class registered for the identity that
// follows, TGIFUnknownAppExtension for an unregistered one, self when the block size is not 10
// or 11, none when the bytes run out.
TGIFExtensionClassRef ResolveApplicationClass(TGIFExtensionClassRef self, TStream* stream);

// Loop count of an animation. RepeatCount 0 = loop forever.
class TGIFAppExtNSLoop : public TGIFApplicationExtension {
 public:
  static const TGIFExtensionClass ClassInfo;

  explicit TGIFAppExtNSLoop(TGIFSubImage* frame);
  TGIFExtensionClassRef ClassRef() const override { return &ClassInfo; }

  // 03 01 count; with a buffer size hint also 05 02 size; then 0.
  void WritePayload(TStream* stream) override;
  // Sub-blocks until 0: identifier 1 is the count (at least 3 bytes), 2 the buffer size (at
  // least 5), others are skipped; a shorter sub-block raises "Invalid GIF data".
  void ReadPayload(TStream* stream) override;

  uint16_t RepeatCount = 0;
  uint32_t BufferSizeHint = 0;  // 0 = absent
};

// One raw data sub-block of an unrecognised application extension.
struct TGIFBlock {
  explicit TGIFBlock(uint8_t length) : BlockLength(length), BlockData(length, 0) {}
  uint8_t BlockLength;
  std::vector<uint8_t> BlockData;  // zero-filled, BlockLength bytes
};

class TGIFUnknownAppExtension : public TGIFApplicationExtension {
 public:
  static const TGIFExtensionClass ClassInfo;
  using TGIFApplicationExtension::TGIFApplicationExtension;

  TGIFExtensionClassRef ClassRef() const override { return &ClassInfo; }

  // Each block as its length and bytes (empty blocks are left out), then 0.
  void WritePayload(TStream* stream) override;
  // Blocks until 0 or the end of the stream; a short block raises "Premature end of data".
  void ReadPayload(TStream* stream) override;

  std::vector<std::unique_ptr<TGIFBlock>> DataBlocks;
};
