/*
 * Byte-level helpers for GIF blocks: exact reads that raise on short input, a byte read that
 * reports the end instead, relative skips, little-endian integer writes and the length-prefixed
 * text sub-block format.
 */
#include "gif/gif_stream_io.h"

#include <algorithm>
#include <cstring>

#include "gif/gif_messages.h"
#include "platform/gif_exception.h"

namespace gif_io {

void ReadExact(TStream* stream, void* buffer, int64_t count) {
  // Zero or negative counts read nothing and never raise.
  if (count <= 0) return;
  if (stream->Read(buffer, count) != count) throw GIFException(kMsgPrematureEnd);
}

bool TryReadByte(TStream* stream, uint8_t& byte) { return stream->Read(&byte, 1) == 1; }

uint8_t ReadByte(TStream* stream) {
  uint8_t b = 0;
  ReadExact(stream, &b, 1);
  return b;
}

void Skip(TStream* stream, int64_t count) {
  if (count != 0) stream->Seek(count, soCurrent);
}

void WriteByte(TStream* stream, uint8_t byte) { stream->WriteBuffer(&byte, 1); }

void WriteU16(TStream* stream, uint16_t value) {
  uint8_t b[2];
  PutU16(b, value);
  stream->WriteBuffer(b, 2);
}

void WriteU32(TStream* stream, uint32_t value) {
  // Least significant byte first, e.g. 0x01020304 goes out as 04 03 02 01.
  const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                        uint8_t(value >> 24)};
  stream->WriteBuffer(b, 4);
}

void WriteTextSubBlocks(TStream* stream, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    size_t done = 0;
    while (done < line.size()) {
      // A 600-byte line goes out as sub-blocks of 255, 255 and 90 bytes; an empty line writes
      // nothing at all.
      const size_t piece = std::min<size_t>(255, line.size() - done);
      WriteByte(stream, static_cast<uint8_t>(piece));
      stream->WriteBuffer(line.data() + done, static_cast<int64_t>(piece));
      done += piece;
    }
  }
  WriteByte(stream, 0);
}

std::vector<std::string> ReadTextSubBlocks(TStream* stream) {
  std::vector<std::string> lines;
  uint8_t length = 0;
  // The end of the stream ends the list as a zero length does; the 255-byte buffer holds any
  // length one byte can give.
  while (TryReadByte(stream, length) && length != 0) {
    char buffer[255];
    ReadExact(stream, buffer, length);
    const void* zero = std::memchr(buffer, 0, length);
    const size_t size = zero ? static_cast<size_t>(static_cast<const char*>(zero) - buffer) : length;
    lines.emplace_back(buffer, size);
  }
  return lines;
}

}  // namespace gif_io
