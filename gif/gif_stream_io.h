// Small stream helpers of the block readers and writers: exact reads that raise
// "Premature end of data", single-byte reads that report the end of the stream, and the text
// sub-block format of comments and plain text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/little_endian.h"
#include "platform/stream.h"

namespace gif_io {

// Reads exactly count bytes or raises GIFException "Premature end of data".
void ReadExact(TStream* stream, void* buffer, int64_t count);

// Reads one byte; false at the end of the stream.
bool TryReadByte(TStream* stream, uint8_t& byte);

// Reads one byte or raises "Premature end of data".
uint8_t ReadByte(TStream* stream);

// Moves the position by count bytes (forward or back).
void Skip(TStream* stream, int64_t count);

void WriteByte(TStream* stream, uint8_t byte);
void WriteU16(TStream* stream, uint16_t value);
void WriteU32(TStream* stream, uint32_t value);
// Little-endian integers in the block buffers.
using little_endian::GetU16;
using little_endian::GetU32;
using little_endian::PutU16;

// Writes lines as text sub-blocks: each non-empty line in pieces of at most 255 bytes, then
// one terminating 0. Line breaks are not written.
void WriteTextSubBlocks(TStream* stream, const std::vector<std::string>& lines);

// Reads text sub-blocks until a 0 length or the end of the stream; each sub-block becomes one
// line, cut at its first zero byte. A short sub-block raises "Premature end of data".
std::vector<std::string> ReadTextSubBlocks(TStream* stream);

}  // namespace gif_io
