#include "gif/lzw_decoder.h"

#include <cstring>

namespace gif_detail {

LzwDecoder::LzwDecoder(LzwInput& input, int minCodeSize)
    : Input(input),
      MinCodeSize(minCodeSize),
      ClearCode(1 << minCodeSize),
      EndCode((1 << minCodeSize) + 1),
      CodeWidth(minCodeSize + 1),
      WidthLimit(2 << minCodeSize),
      NextFree((1 << minCodeSize) + 2) {
  std::memset(Block, 0, sizeof Block);
  BlockPos = BlockEnd = Block;
}

// Takes the next data sub-block into Block. Answers false when no length
// byte can be read. A zero length marks the terminator; a length beyond the
// input is cut to what is left, with a warning.
bool LzwDecoder::NextSubBlock() {
  uint8_t length = 0;
  if (!Input.ReadByte(length)) return false;
  if (length == 0) {
    TerminatorSeen = true;
    return true;
  }
  uint64_t count = length;
  const uint64_t left = Input.Remaining();
  if (count > left) {
    Input.Warning(kMsgDecoderPrematureEnd);
    count = left;
  }
  Input.ReadExact(Block, static_cast<size_t>(count));
  // Zeroed padding lets the refill load 8 bytes at a time past the end.
  std::memset(Block + count, 0, kBlockPadding);
  BlockPos = Block;
  BlockEnd = Block + count;
  return true;
}

// Makes at least `width` bits available. The bits above BitCount are either
// the bytes that follow (loaded again at the same place) or zero, so OR-ing
// eight bytes at once keeps the accumulator exact.
bool LzwDecoder::RefillBits(int width) {
  while (BitCount < width) {
    if (BlockPos == BlockEnd) {
      if (TerminatorSeen) {
        if (BitCount == 0) Input.Warning(kMsgDecoderUnderrun);
        return false;
      }
      if (!NextSubBlock()) return false;
      continue;
    }
    uint64_t chunk;
    std::memcpy(&chunk, BlockPos, sizeof chunk);
    Bits |= chunk << BitCount;
    const ptrdiff_t left = BlockEnd - BlockPos;
    ptrdiff_t take = (63 - BitCount) >> 3;
    if (take > left) take = left;
    BlockPos += take;
    BitCount += static_cast<int>(take) * 8;
  }
  return true;
}

int LzwDecoder::ReadCode(int width) {
  if (FirstCall) {
    FirstCall = false;
    return ClearCode;
  }
  if (BitCount < width && !RefillBits(width)) return kLzwDataExhausted;
  const int code = static_cast<int>(Bits & ((1u << width) - 1));
  Bits >>= width;
  BitCount -= width;
  return code;
}

void LzwDecoder::ResetTable() {
  for (int code = 0; code < ClearCode; ++code) {
    Prefix[code] = 0;
    Suffix[code] = static_cast<uint8_t>(code);
    Length[code] = 1;
  }
  const size_t rest = kTableSize - ClearCode;
  std::memset(Prefix + ClearCode, 0, rest * sizeof Prefix[0]);
  std::memset(Suffix + ClearCode, 0, rest * sizeof Suffix[0]);
  std::memset(Length + ClearCode, 0, rest * sizeof Length[0]);
  CodeWidth = MinCodeSize + 1;
  WidthLimit = 2 * ClearCode;
  NextFree = ClearCode + 2;
  StackTop = 0;
  Damaged = false;
}

void LzwDecoder::SkipRemainingBlocks() {
  BlockPos = BlockEnd;
  Bits = 0;
  BitCount = 0;
  uint8_t length = 0;
  while (Input.ReadByte(length) && length != 0) Input.Skip(length);
  TerminatorSeen = true;
}

int LzwDecoder::HandleEnd() {
  if (!TerminatorSeen) SkipRemainingBlocks();
  return kLzwEndCode;
}

int LzwDecoder::HandleClear() {
  ResetTable();
  int code;
  do {
    code = ReadCode(CodeWidth);
  } while (code == ClearCode);
  if (code < 0) return code;
  // An end code right after a clear code ends the data; it names no pixel.
  if (code == EndCode) return HandleEnd();
  // Any other code at or above the clear code names no string yet.
  if (code > ClearCode) Damaged = true;
  FirstPixel = static_cast<uint8_t>(code);
  PreviousCode = code;
  return FirstPixel;
}

void LzwDecoder::AddEntry(int prefix, uint8_t firstPixel, const uint8_t* written) {
  if (NextFree >= kTableSize) return;
  Prefix[NextFree] = static_cast<uint16_t>(prefix);
  Suffix[NextFree] = firstPixel;
  Written[NextFree] = written;
  Length[NextFree] = static_cast<uint16_t>(Length[prefix] + 1);
  ++NextFree;
  if (NextFree >= WidthLimit && WidthLimit < kTableSize) {
    WidthLimit *= 2;
    ++CodeWidth;
  }
}

// Pushes the string of `code` on the pixel stack (last pixel at the bottom),
// extends the table and answers the string's first pixel.
int LzwDecoder::ProcessCode(int code) {
  if (code == ClearCode) return HandleClear();
  if (code == EndCode) return HandleEnd();
  const int incoming = code;
  if (code >= NextFree) {
    if (code > NextFree) Damaged = true;
    Stack[StackTop++] = FirstPixel;
    code = PreviousCode;
  }
  // Without loops a chain visits each table entry at most once; a longer
  // walk has looped. The bound also keeps the stack (8191) from overflowing.
  int steps = 0;
  while (code >= ClearCode) {
    Stack[StackTop++] = Suffix[code];
    const int prefix = Prefix[code];
    if (prefix == code || ++steps > kTableSize) Input.Fail(kMsgCircularDecoderEntry);
    code = prefix;
  }
  FirstPixel = Suffix[code];
  Stack[StackTop++] = FirstPixel;
  AddEntry(PreviousCode, FirstPixel);
  PreviousCode = incoming;
  LastStart = LastEnd = nullptr;
  return Stack[--StackTop];
}

int LzwDecoder::DecodeNextCode() {
  if (Finished) return LastAnswer;
  const int code = ReadCode(CodeWidth);
  const int result = code < 0 ? code : ProcessCode(code);
  if (result < 0) {
    Finished = true;
    LastAnswer = result;
    StackTop = 0;
  }
  return result;
}

int LzwDecoder::NextPixel() {
  if (StackTop > 0) return Stack[--StackTop];
  return DecodeNextCode();
}

size_t LzwDecoder::DecodeRun(uint8_t* dst, size_t count) {
  if (dst + count > OutputEnd) OutputEnd = dst + count;
  size_t done = 0;
  while (done < count && StackTop > 0) dst[done++] = Stack[--StackTop];
  while (done < count) {
    if (Finished) return done;
    int code;
    if (BitCount >= CodeWidth && !FirstCall) {
      code = static_cast<int>(Bits & ((1u << CodeWidth) - 1));
      Bits >>= CodeWidth;
      BitCount -= CodeWidth;
    } else {
      code = ReadCode(CodeWidth);
    }

    // Fast path: with an intact table, a string that fits is written straight
    // into dst: copied from an earlier place that holds it, or walked back
    // from its last pixel.
    if (!Damaged && code >= 0 && code != ClearCode && code != EndCode && code <= NextFree) {
      const bool known = code < NextFree;
      const int base = known ? code : PreviousCode;
      const size_t baseLength = Length[base];
      const size_t length = known ? baseLength : baseLength + 1;
      if (length <= count - done) {
        uint8_t* out = dst + done;
        if (base < ClearCode) {
          out[0] = Suffix[base];
        } else if (const uint8_t* source = Written[base]) {
          const size_t words = (baseLength + 7) & ~size_t{7};
          if (count - done >= baseLength + kOvercopy && source + words <= OutputEnd) {
            // Whole 8-byte words: the bytes past the string are rewritten
            // by the strings that follow. The source string lies whole in
            // another part of the output (an earlier stretch, or another
            // row), so no byte of it is read after being written here.
            for (size_t i = 0; i < baseLength; i += 8) std::memcpy(out + i, source + i, 8);
          } else {
            std::memcpy(out, source, baseLength);
          }
        } else {
          uint8_t* p = out + baseLength - 1;
          int c = base;
          while (c >= ClearCode) {
            *p-- = Suffix[c];
            c = Prefix[c];
          }
          *p = Suffix[c];
        }
        FirstPixel = out[0];
        if (!known) out[length - 1] = FirstPixel;
        // The new entry (previous string + this first pixel) sits where the
        // previous string was written, when this string follows it directly.
        AddEntry(PreviousCode, FirstPixel, LastEnd == out ? LastStart : nullptr);
        PreviousCode = code;
        LastStart = out;
        LastEnd = out + length;
        done += length;
        continue;
      }
    }

    const int result = code < 0 ? code : ProcessCode(code);
    if (result < 0) {
      Finished = true;
      LastAnswer = result;
      StackTop = 0;
      return done;
    }
    uint8_t* start = dst + done;
    dst[done++] = static_cast<uint8_t>(result);
    while (done < count && StackTop > 0) dst[done++] = Stack[--StackTop];
    // A string that came out whole can serve the next entry's position.
    if (StackTop == 0) {
      LastStart = start;
      LastEnd = dst + done;
    }
  }
  return done;
}

void LzwDecoder::Finish() {
  (void)NextPixel();
  if (!TerminatorSeen) SkipRemainingBlocks();
}

}  // namespace gif_detail
