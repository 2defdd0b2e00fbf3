/*
 * Implements the write-only stream, whose every operation but a sub-block writer's Write throws,
 * and the sub-block writer itself. Write and PutByte fill a 256-byte buffer whose first byte is
 * left for the length. Each full buffer goes out through FlushBlock, and the destructor flushes
 * what remains.
 */
#include "gif/gif_writer.h"

#include <algorithm>
#include <cstring>

#include "gif/gif_messages.h"
#include "platform/exceptions.h"

int64_t TGIFStream::Read(void*, int64_t) { throw Exception(kMsgInvalidStreamOperation); }

int64_t TGIFStream::Write(const void*, int64_t) { throw Exception(kMsgInvalidStreamOperation); }

int64_t TGIFStream::Seek(int64_t, TSeekOrigin) { throw Exception(kMsgInvalidStreamOperation); }

int64_t TGIFStream::Size() { throw Exception(kMsgInvalidStreamOperation); }

void TGIFStream::SetSize(int64_t) { throw Exception(kMsgInvalidStreamOperation); }

TGIFWriter::~TGIFWriter() {
  if (!PendingData) return;
  try {
    FlushBlock();
  } catch (...) {
    // A destructor must not throw; callers that care flush explicitly first.
  }
}

int64_t TGIFWriter::Write(const void* buffer, int64_t count) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  int64_t left = count;
  while (left > 0) {
    const int64_t room = kBlockSize - BlockFill;
    const int64_t take = std::min(room, left);
    std::memcpy(BlockBuffer + BlockFill, bytes, static_cast<size_t>(take));
    BlockFill += static_cast<int>(take);
    bytes += take;
    left -= take;
    if (BlockFill >= kBlockSize) FlushBlock();
  }
  // A flush leaves BlockFill at 1, so data is pending only when bytes past the length byte remain.
  PendingData = BlockFill > 1;
  return count;
}

void TGIFWriter::FlushBlock() {
  // The length byte counts data only: a full buffer (BlockFill 256) gets 255.
  BlockBuffer[0] = static_cast<uint8_t>(BlockFill - 1);
  const int fill = BlockFill;
  // State is reset before writing, so if WriteBuffer throws, the destructor does not send the same
  // block again.
  BlockFill = 1;
  PendingData = false;
  TargetStream.WriteBuffer(BlockBuffer, fill);
}
