/*
 * Reads and writes GIF application extensions. ResolveApplicationClass reads the block size and
 * identifier to pick a registered class, falling back to the unrecognised one. The chosen class's
 * ReadBody then reads the size and identifier again and hands the sub-blocks to ReadPayload.
 * WriteBody always writes an 11-byte identifier block followed by the payload. The loop extension
 * understands sub-block kinds 1 (repeat count) and 2 (buffer hint); the unrecognised extension
 * keeps its sub-blocks as they are.
 */
#include "gif/gif_app_extensions.h"

#include <algorithm>
#include <cstring>

#include "gif/gif_messages.h"
#include "gif/gif_registries.h"
#include "gif/gif_stream_io.h"
#include "platform/gif_exception.h"

TGIFApplicationId MakeApplicationId(std::string_view text) {
  TGIFApplicationId id{};
  // Text shorter than the identifier leaves the remaining bytes zero, and longer text is cut off.
  std::memcpy(id.data(), text.data(), std::min<size_t>(id.size(), text.size()));
  return id;
}

namespace {
// Reads and drops up to count bytes; stops quietly at the end of the stream.
void SkipBytes(TStream* stream, int64_t count) {
  uint8_t scratch[256];
  // Reads in steps of at most 256 bytes, so a count of 600 takes reads of 256, 256 and 88.
  while (count > 0) {
    const int64_t step = std::min<int64_t>(count, sizeof scratch);
    if (stream->Read(scratch, step) != step) return;
    count -= step;
  }
}

TGIFExtension* CreateUnknownApp(TGIFSubImage* frame) { return new TGIFUnknownAppExtension(frame); }
TGIFExtension* CreateLoop(TGIFSubImage* frame) { return new TGIFAppExtNSLoop(frame); }
}  // namespace

// A missing size byte gives null. A 10-byte identifier always maps to the unrecognised class. An
// 11-byte identifier is looked up in the registry. Any other size, or a short 11-byte read,
// rewinds the stream and returns self.
TGIFExtensionClassRef ResolveApplicationClass(TGIFExtensionClassRef self, TStream* stream) {
  const int64_t start = stream->Position();
  uint8_t size = 0;
  if (!gif_io::TryReadByte(stream, size)) return nullptr;
  uint8_t id[11] = {};
  if (size == 10) {
    if (stream->Read(id, 10) != 10) return nullptr;
    return &TGIFUnknownAppExtension::ClassInfo;
  }
  if (size == 11) {
    if (stream->Read(id, 11) != 11) {
      stream->SetPosition(start);
      return self;
    }
    TGIFExtensionClassRef found = AppExtensionRegistry().FindByIdentity(id);
    return found ? found : &TGIFUnknownAppExtension::ClassInfo;
  }
  stream->SetPosition(start);
  return self;
}

// ---- Base ----

const TGIFExtensionClass TGIFApplicationExtension::ClassInfo = {
    "TGIFApplicationExtension", &CreateUnknownApp, &ResolveApplicationClass};

TGIFApplicationExtension::TGIFApplicationExtension(TGIFSubImage* frame) : TGIFExtension(frame) {}

void TGIFApplicationExtension::WriteBody(TStream* stream) {
  // A block read with a 10-byte identifier is written back as 11 bytes, with a zero as the last
  // byte.
  gif_io::WriteByte(stream, 11);
  stream->WriteBuffer(ApplicationId.data(), 11);
  WritePayload(stream);
}

void TGIFApplicationExtension::ReadBody(TStream* stream) {
  const uint8_t size = gif_io::ReadByte(stream);
  // Cleared first, so that a 10-byte identifier leaves the eleventh byte zero.
  ApplicationId.fill(0);
  if (size == 10) {
    gif_io::ReadExact(stream, ApplicationId.data(), 10);
  } else if (size < 11) {
    throw GIFException(kMsgUnsupportedAppBlockSize);
  } else {
    gif_io::ReadExact(stream, ApplicationId.data(), 11);
    // A larger block keeps the first 11 bytes as the identifier; size 14, for example, skips the
    // other 3.
    SkipBytes(stream, size - 11);
  }
  ReadPayload(stream);
}

// ---- Loop count ----

const TGIFExtensionClass TGIFAppExtNSLoop::ClassInfo = {"TGIFAppExtNSLoop", &CreateLoop,
                                                        &ResolveApplicationClass};

TGIFAppExtNSLoop::TGIFAppExtNSLoop(TGIFSubImage* frame) : TGIFApplicationExtension(frame) {
  ApplicationId = MakeApplicationId("NETSCAPE2.0");
}

void TGIFAppExtNSLoop::WritePayload(TStream* stream) {
  // The sub-block is length 3, kind 1, then the repeat count in the last two bytes.
  uint8_t loop[4] = {3, 1, 0, 0};
  gif_io::PutU16(loop + 2, RepeatCount);
  stream->WriteBuffer(loop, 4);
  // The buffer-hint sub-block (length 5, kind 2, 4 bytes) is written only when the hint is
  // nonzero. The final 0 ends the payload.
  if (BufferSizeHint != 0) {
    const uint8_t head[2] = {5, 2};
    stream->WriteBuffer(head, 2);
    gif_io::WriteU32(stream, BufferSizeHint);
  }
  gif_io::WriteByte(stream, 0);
}

void TGIFAppExtNSLoop::ReadPayload(TStream* stream) {
  uint8_t length = 0;
  // A length byte missing at the end of the stream ends the payload.
  while (gif_io::TryReadByte(stream, length) && length != 0) {
    // Only the low three bits of the kind byte count, so 0x81 is read as kind 1.
    const uint8_t kind = gif_io::ReadByte(stream) & 0x07;
    if (kind == 1) {
      // The length includes the kind byte, so kind 1 needs at least 3; a length of 5 reads the
      // count and skips the other 2 bytes.
      if (length < 3) throw GIFException(kMsgInvalidGIFData);
      uint8_t b[2];
      gif_io::ReadExact(stream, b, 2);
      RepeatCount = gif_io::GetU16(b);
      SkipBytes(stream, length - 3);
    } else if (kind == 2) {
      if (length < 5) throw GIFException(kMsgInvalidGIFData);
      uint8_t b[4];
      gif_io::ReadExact(stream, b, 4);
      BufferSizeHint = gif_io::GetU32(b);
      SkipBytes(stream, length - 5);
    } else {
      // For other kinds the kind byte has been read already, so length - 1 bytes remain.
      SkipBytes(stream, length - 1);
    }
  }
}

// ---- Unrecognised ----

const TGIFExtensionClass TGIFUnknownAppExtension::ClassInfo = {
    "TGIFUnknownAppExtension", &CreateUnknownApp, &ResolveApplicationClass};

void TGIFUnknownAppExtension::WritePayload(TStream* stream) {
  for (const auto& block : DataBlocks) {
    if (block->BlockLength == 0) continue;  // a zero length would end the payload early
    gif_io::WriteByte(stream, block->BlockLength);
    stream->WriteBuffer(block->BlockData.data(), block->BlockLength);
  }
  gif_io::WriteByte(stream, 0);
}

void TGIFUnknownAppExtension::ReadPayload(TStream* stream) {
  // Cleared so that reading again replaces the blocks instead of adding to them.
  DataBlocks.clear();
  uint8_t length = 0;
  while (gif_io::TryReadByte(stream, length) && length != 0) {
    // Each block keeps the length read from the stream, which WritePayload writes back unchanged.
    auto block = std::make_unique<TGIFBlock>(length);
    gif_io::ReadExact(stream, block->BlockData.data(), length);
    DataBlocks.push_back(std::move(block));
  }
}
