#include "gif/lzw_decoder.h"

#include <cstring>

namespace gif_detail {

LzwDecoder::LzwDecoder(LzwInput& input, int minCodeSize)
    : input_(input),
      minCodeSize_(minCodeSize),
      clearCode_(1 << minCodeSize),
      endCode_((1 << minCodeSize) + 1),
      codeWidth_(minCodeSize + 1),
      widthLimit_(2 << minCodeSize),
      nextFree_((1 << minCodeSize) + 2) {
  std::memset(block_, 0, sizeof block_);
  blockPos_ = blockEnd_ = block_;
}

// Takes the next data sub-block into block_. Answers false when no length
// byte can be read. A zero length marks the terminator; a length beyond the
// input is cut to what is left, with a warning.
bool LzwDecoder::NextSubBlock() {
  uint8_t length = 0;
  if (!input_.ReadByte(length)) return false;
  if (length == 0) {
    terminatorSeen_ = true;
    return true;
  }
  uint64_t count = length;
  const uint64_t left = input_.Remaining();
  if (count > left) {
    input_.Warning(kMsgDecoderPrematureEnd);
    count = left;
  }
  input_.ReadExact(block_, static_cast<size_t>(count));
  // Zeroed padding lets the refill load 8 bytes at a time past the end.
  std::memset(block_ + count, 0, kBlockPadding);
  blockPos_ = block_;
  blockEnd_ = block_ + count;
  return true;
}

// Makes at least `width` bits available. The bits above bitCount_ are either
// the bytes that follow (loaded again at the same place) or zero, so OR-ing
// eight bytes at once keeps the accumulator exact.
bool LzwDecoder::RefillBits(int width) {
  while (bitCount_ < width) {
    if (blockPos_ == blockEnd_) {
      if (terminatorSeen_) {
        if (bitCount_ == 0) input_.Warning(kMsgDecoderUnderrun);
        return false;
      }
      if (!NextSubBlock()) return false;
      continue;
    }
    uint64_t chunk;
    std::memcpy(&chunk, blockPos_, sizeof chunk);
    bits_ |= chunk << bitCount_;
    const ptrdiff_t left = blockEnd_ - blockPos_;
    ptrdiff_t take = (63 - bitCount_) >> 3;
    if (take > left) take = left;
    blockPos_ += take;
    bitCount_ += static_cast<int>(take) * 8;
  }
  return true;
}

int LzwDecoder::ReadCode(int width) {
  if (firstCall_) {
    firstCall_ = false;
    return clearCode_;
  }
  if (bitCount_ < width && !RefillBits(width)) return kLzwDataExhausted;
  const int code = static_cast<int>(bits_ & ((1u << width) - 1));
  bits_ >>= width;
  bitCount_ -= width;
  return code;
}

void LzwDecoder::ResetTable() {
  for (int code = 0; code < clearCode_; ++code) {
    prefix_[code] = 0;
    suffix_[code] = static_cast<uint8_t>(code);
    length_[code] = 1;
  }
  const size_t rest = kTableSize - clearCode_;
  std::memset(prefix_ + clearCode_, 0, rest * sizeof prefix_[0]);
  std::memset(suffix_ + clearCode_, 0, rest * sizeof suffix_[0]);
  std::memset(length_ + clearCode_, 0, rest * sizeof length_[0]);
  codeWidth_ = minCodeSize_ + 1;
  widthLimit_ = 2 * clearCode_;
  nextFree_ = clearCode_ + 2;
  stackTop_ = 0;
  damaged_ = false;
}

void LzwDecoder::SkipRemainingBlocks() {
  blockPos_ = blockEnd_;
  bits_ = 0;
  bitCount_ = 0;
  uint8_t length = 0;
  while (input_.ReadByte(length) && length != 0) input_.Skip(length);
  terminatorSeen_ = true;
}

int LzwDecoder::HandleEnd() {
  if (!terminatorSeen_) SkipRemainingBlocks();
  return kLzwEndCode;
}

int LzwDecoder::HandleClear() {
  ResetTable();
  int code;
  do {
    code = ReadCode(codeWidth_);
  } while (code == clearCode_);
  if (code < 0) return code;
  // An end code right after a clear code ends the data; it names no pixel.
  if (code == endCode_) return HandleEnd();
  // Any other code at or above the clear code names no string yet.
  if (code > clearCode_) damaged_ = true;
  firstPixel_ = static_cast<uint8_t>(code);
  previousCode_ = code;
  return firstPixel_;
}

void LzwDecoder::AddEntry(int prefix, uint8_t firstPixel, const uint8_t* written) {
  if (nextFree_ >= kTableSize) return;
  prefix_[nextFree_] = static_cast<uint16_t>(prefix);
  suffix_[nextFree_] = firstPixel;
  written_[nextFree_] = written;
  length_[nextFree_] = static_cast<uint16_t>(length_[prefix] + 1);
  ++nextFree_;
  if (nextFree_ >= widthLimit_ && widthLimit_ < kTableSize) {
    widthLimit_ *= 2;
    ++codeWidth_;
  }
}

// Pushes the string of `code` on the pixel stack (last pixel at the bottom),
// extends the table and answers the string's first pixel.
int LzwDecoder::ProcessCode(int code) {
  if (code == clearCode_) return HandleClear();
  if (code == endCode_) return HandleEnd();
  const int incoming = code;
  if (code >= nextFree_) {
    if (code > nextFree_) damaged_ = true;
    stack_[stackTop_++] = firstPixel_;
    code = previousCode_;
  }
  // Without loops a chain visits each table entry at most once; a longer
  // walk has looped. The bound also keeps the stack (8191) from overflowing.
  int steps = 0;
  while (code >= clearCode_) {
    stack_[stackTop_++] = suffix_[code];
    const int prefix = prefix_[code];
    if (prefix == code || ++steps > kTableSize) input_.Fail(kMsgCircularDecoderEntry);
    code = prefix;
  }
  firstPixel_ = suffix_[code];
  stack_[stackTop_++] = firstPixel_;
  AddEntry(previousCode_, firstPixel_);
  previousCode_ = incoming;
  lastStart_ = lastEnd_ = nullptr;
  return stack_[--stackTop_];
}

int LzwDecoder::DecodeNextCode() {
  if (finished_) return lastResult_;
  const int code = ReadCode(codeWidth_);
  const int result = code < 0 ? code : ProcessCode(code);
  if (result < 0) {
    finished_ = true;
    lastResult_ = result;
    stackTop_ = 0;
  }
  return result;
}

int LzwDecoder::NextPixel() {
  if (stackTop_ > 0) return stack_[--stackTop_];
  return DecodeNextCode();
}

size_t LzwDecoder::DecodeRun(uint8_t* dst, size_t count) {
  if (dst + count > outputEnd_) outputEnd_ = dst + count;
  size_t done = 0;
  while (done < count && stackTop_ > 0) dst[done++] = stack_[--stackTop_];
  while (done < count) {
    if (finished_) return done;
    int code;
    if (bitCount_ >= codeWidth_ && !firstCall_) {
      code = static_cast<int>(bits_ & ((1u << codeWidth_) - 1));
      bits_ >>= codeWidth_;
      bitCount_ -= codeWidth_;
    } else {
      code = ReadCode(codeWidth_);
    }

    // Fast path: with an intact table, a string that fits is written straight
    // into dst: copied from an earlier place that holds it, or walked back
    // from its last pixel.
    if (!damaged_ && code >= 0 && code != clearCode_ && code != endCode_ && code <= nextFree_) {
      const bool known = code < nextFree_;
      const int base = known ? code : previousCode_;
      const size_t baseLength = length_[base];
      const size_t length = known ? baseLength : baseLength + 1;
      if (length <= count - done) {
        uint8_t* out = dst + done;
        if (base < clearCode_) {
          out[0] = suffix_[base];
        } else if (const uint8_t* source = written_[base]) {
          const size_t words = (baseLength + 7) & ~size_t{7};
          if (count - done >= baseLength + kOvercopy && source + words <= outputEnd_) {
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
          while (c >= clearCode_) {
            *p-- = suffix_[c];
            c = prefix_[c];
          }
          *p = suffix_[c];
        }
        firstPixel_ = out[0];
        if (!known) out[length - 1] = firstPixel_;
        // The new entry (previous string + this first pixel) sits where the
        // previous string was written, when this string follows it directly.
        AddEntry(previousCode_, firstPixel_, lastEnd_ == out ? lastStart_ : nullptr);
        previousCode_ = code;
        lastStart_ = out;
        lastEnd_ = out + length;
        done += length;
        continue;
      }
    }

    const int result = code < 0 ? code : ProcessCode(code);
    if (result < 0) {
      finished_ = true;
      lastResult_ = result;
      stackTop_ = 0;
      return done;
    }
    uint8_t* start = dst + done;
    dst[done++] = static_cast<uint8_t>(result);
    while (done < count && stackTop_ > 0) dst[done++] = stack_[--stackTop_];
    // A string that came out whole can serve the next entry's position.
    if (stackTop_ == 0) {
      lastStart_ = start;
      lastEnd_ = dst + done;
    }
  }
  return done;
}

void LzwDecoder::Finish() {
  (void)NextPixel();
  if (!terminatorSeen_) SkipRemainingBlocks();
}

}  // namespace gif_detail
