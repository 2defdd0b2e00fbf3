// LZW decoder for GIF image data: codes in data sub-blocks -> colour indices.
//
// Image data layout (after the image descriptor and local colour table):
//
//   +------------------+   +-----+----------------+       +-----+
//   | min code size m  |   | len | len data bytes |  ...  |  0  |
//   +------------------+   +-----+----------------+       +-----+
//      1 byte (2..8)         one data sub-block (len 1..255)  terminator
//
// Codes are packed least significant bit first and run across sub-block
// borders. clear = 1 << m, end = clear + 1, first free code = clear + 2.
// Codes start m + 1 bits wide; the width grows by one when the next free
// code reaches 1 << width, up to 12 bits (4096 codes). A full table takes no
// more entries until the next clear code.
//
// Damaged data never takes the decoder outside its fixed tables:
//  - a minimum code size above 11 is refused before any code is read (its
//    clear code would not fit the 4096-entry table);
//  - a code that names an entry not yet defined marks the table as damaged
//    until the next clear code; strings are then walked with a bound of one
//    step per table entry, so a chain of prefixes that loops through other
//    entries raises "Circular decoder table entry" instead of looping or
//    overflowing the pixel stack.
//
// The decoder keeps no state between frames and allocates nothing: all
// tables live in the object. Not thread-safe; one decoder per frame.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gif_detail {

// Where the decoder takes its bytes: the data sub-blocks of one frame.
// The reader adapts a stream to it; tests and fuzzers use memory.
class LzwInput {
 public:
  virtual ~LzwInput() = default;
  // One byte, or false when the input has ended.
  virtual bool ReadByte(uint8_t& byte) = 0;
  // Bytes left in the input.
  virtual uint64_t Remaining() = 0;
  // Exactly `count` bytes; raises "Premature end of data" when fewer arrive.
  virtual void ReadExact(uint8_t* dst, size_t count) = 0;
  // Moves on by up to `count` bytes (fewer at the end of the input).
  virtual void Skip(uint64_t count) = 0;
  // A recoverable irregularity (severity 1); decoding goes on.
  virtual void Warning(const char* message) = 0;
  // Raises the caller's error with `message`; never returns.
  [[noreturn]] virtual void Fail(const char* message) = 0;
};

inline constexpr const char kMsgCircularDecoderEntry[] = "Circular decoder table entry";
inline constexpr const char kMsgDecoderUnderrun[] = "Decoder bit buffer under-run";
inline constexpr const char kMsgDecoderPrematureEnd[] = "Premature end of data";

// Results of the code and pixel steps besides pixel values 0..255.
inline constexpr int kLzwDataExhausted = -1;
inline constexpr int kLzwEndCode = -2;

// Largest minimum code size whose clear code fits the 4096-entry table.
inline constexpr int kLzwMaxMinCodeSize = 11;

class LzwDecoder {
 public:
  // Sets up the decoder for a frame whose minimum code size is `minCodeSize`
  // (0..11; larger values must be refused by the caller).
  LzwDecoder(LzwInput& input, int minCodeSize);

  // Next code of `width` bits, or kLzwDataExhausted. The very first call
  // answers the clear code so that the table is set up first.
  int ReadCode(int width);
  // Next pixel of a fresh string (the rest of the string waits on the pixel
  // stack), kLzwDataExhausted or kLzwEndCode.
  int DecodeNextCode();
  // Next pixel: from the pixel stack, else DecodeNextCode.
  int NextPixel();

  // Fills dst[0..count) with the next pixels, as NextPixel would one by one.
  // Returns the number stored; fewer than `count` when NextPixel answered a
  // negative value, which LastResult() then gives. Strings that fit are
  // written straight into dst, often copied from where the same string was
  // written before: every dst of one decoder must lie in one buffer that
  // outlives the decoder (the frame's pixels). When fewer than `count`
  // pixels come, up to kOvercopy bytes after them may have been overwritten.
  size_t DecodeRun(uint8_t* dst, size_t count);
  int LastResult() const { return LastAnswer; }
  static constexpr size_t kOvercopy = 8;

  // Ends the frame: asks one more pixel (which normally reads the end code)
  // and skips every data sub-block not yet read, up to and including the
  // terminator, so the input is left at the next block.
  void Finish();

 private:
  static constexpr int kTableSize = 4096;
  static constexpr int kStackSize = 8191;
  static constexpr int kBlockPadding = 8;

  int ProcessCode(int code);
  void ResetTable();
  int HandleClear();
  int HandleEnd();
  void AddEntry(int prefix, uint8_t firstPixel, const uint8_t* written = nullptr);
  bool RefillBits(int width);
  bool NextSubBlock();
  void SkipRemainingBlocks();

  LzwInput& Input;
  int MinCodeSize;
  int ClearCode;
  int EndCode;
  int CodeWidth;
  int WidthLimit;
  int NextFree;
  int PreviousCode = 0;
  uint8_t FirstPixel = 0;
  bool FirstCall = true;
  bool TerminatorSeen = false;
  // A finished decoder (end code or exhausted data) answers LastAnswer again
  // without reading, so the extra pixel of Finish never reads past the data.
  bool Finished = false;
  int LastAnswer = 0;
  // An undefined code was used since the last clear: prefixes may point
  // forward and string lengths are not trusted.
  bool Damaged = false;

  // Bit reader: up to 64 bits not yet consumed, fed from the current block.
  uint64_t Bits = 0;
  int BitCount = 0;
  const uint8_t* BlockPos = nullptr;
  const uint8_t* BlockEnd = nullptr;

  int StackTop = 0;

  // Where the last string went when it was written whole into the output;
  // null when it went through the stack.
  const uint8_t* LastStart = nullptr;
  const uint8_t* LastEnd = nullptr;
  // The furthest end of any output so far: word copies read no further.
  const uint8_t* OutputEnd = nullptr;

  uint16_t Prefix[kTableSize];
  uint16_t Length[kTableSize];
  uint8_t Suffix[kTableSize];
  // An earlier place in the output that holds the entry's string, or null.
  const uint8_t* Written[kTableSize];
  uint8_t Stack[kStackSize];
  uint8_t Block[255 + kBlockPadding];
};

}  // namespace gif_detail
