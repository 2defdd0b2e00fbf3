// The LZW decoder on its own: data encoded by giflib, hand-packed code
// streams for the corner cases, and damaged data.
#include "gif/lzw_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/gif/giflib_file_oracle.h"

namespace {

using gif_detail::kLzwDataExhausted;
using gif_detail::kLzwEndCode;
using gif_detail::LzwDecoder;
using gif_detail::LzwInput;

// A type of its own, so each catch below takes only errors raised through MemoryInput's Fail or
// ReadExact, never another runtime_error.
struct DecoderError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Feeds the decoder from a vector. Warnings are collected for the tests to inspect instead of
// stopping decoding, and position() shows how far the decoder read.
class MemoryInput : public LzwInput {
 public:
  explicit MemoryInput(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  bool ReadByte(uint8_t& byte) override {
    if (pos_ >= bytes_.size()) return false;
    byte = bytes_[pos_++];
    return true;
  }
  uint64_t Remaining() override { return bytes_.size() - pos_; }
  // A short read throws "Premature end of data", one of the two messages the random-data test
  // accepts.
  void ReadExact(uint8_t* dst, size_t count) override {
    if (count > Remaining()) throw DecoderError("Premature end of data");
    std::memcpy(dst, bytes_.data() + pos_, count);
    pos_ += count;
  }
  // Clamped so pos_ never passes the end, which keeps the unsigned subtraction in Remaining from
  // wrapping.
  void Skip(uint64_t count) override { pos_ += std::min<uint64_t>(count, Remaining()); }
  void Warning(const char* message) override { warnings.emplace_back(message); }
  [[noreturn]] void Fail(const char* message) override { throw DecoderError(message); }

  size_t position() const { return pos_; }
  std::vector<std::string> warnings;

 private:
  std::vector<uint8_t> bytes_;
  size_t pos_ = 0;
};

// Packs codes least significant bit first, following the decoder's width
// rule, into data sub-blocks of `blockSize` bytes plus the terminator.
class CodePacker {
 public:
  explicit CodePacker(int minCodeSize) : min_(minCodeSize) { Clear(); }

  // Writes the code in the current width, least significant bit first, and starts a new byte every
  // eight bits. For minimum size 2: Put(4) clears to width 3 with next free 6. Put(1), the first
  // code after a clear, adds no entry. Each later code adds one until 4096: after two more codes
  // next free is 8 = 1 << 3, so width becomes 4.
  CodePacker& Put(int code) {
    for (int i = 0; i < width_; ++i) {
      if (bitPos_ % 8 == 0) bytes_.push_back(0);
      if (code >> i & 1) bytes_.back() |= static_cast<uint8_t>(1 << (bitPos_ % 8));
      ++bitPos_;
    }
    if (code == (1 << min_)) {
      Clear();
      return *this;
    }
    if (!first_ && nextFree_ < 4096) {
      ++nextFree_;
      if (nextFree_ >= (1 << width_) && width_ < 12) ++width_;
    }
    first_ = false;
    return *this;
  }
  int width() const { return width_; }
  int nextFree() const { return nextFree_; }

  // Each sub-block is prefixed by its length in one byte, so sizes up to 255 fit. Size 1 makes
  // every code of 9 or more bits straddle blocks. Empty data gives only the terminator.
  std::vector<uint8_t> Blocks(size_t blockSize = 255, bool terminator = true) const {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < bytes_.size(); i += blockSize) {
      const size_t n = std::min(blockSize, bytes_.size() - i);
      out.push_back(static_cast<uint8_t>(n));
      out.insert(out.end(), bytes_.begin() + i, bytes_.begin() + i + n);
    }
    if (terminator) out.push_back(0);
    return out;
  }

 private:
  void Clear() {
    width_ = min_ + 1;
    nextFree_ = (1 << min_) + 2;
    first_ = true;
  }
  int min_, width_ = 0, nextFree_ = 0;
  bool first_ = true;
  size_t bitPos_ = 0;
  std::vector<uint8_t> bytes_;
};

// Decodes `count` pixels through DecodeRun and, on a second decoder, one by
// one through NextPixel; both must agree. Returns the pixels.
std::vector<uint8_t> DecodeBothWays(const std::vector<uint8_t>& data, int minCode, size_t count,
                                    int* result = nullptr) {
  // Each decoder gets its own input over the same bytes, so neither one's reading moves the
  // other's position.
  MemoryInput runInput(data), pixelInput(data);
  LzwDecoder run(runInput, minCode), single(pixelInput, minCode);
  std::vector<uint8_t> fast(count), slow;
  fast.resize(run.DecodeRun(fast.data(), count));
  int last = 0;
  while (slow.size() < count && (last = single.NextPixel()) >= 0) slow.push_back(static_cast<uint8_t>(last));
  EXPECT_EQ(fast, slow);
  // When the data ends before count pixels, both paths must end with the same negative answer.
  if (fast.size() < count) {
    EXPECT_EQ(run.LastResult(), last);
  }
  // A result of 0 means all count pixels were decoded.
  if (result) *result = fast.size() < count ? run.LastResult() : 0;
  return fast;
}

// Image data (after the minimum code size byte) of the only frame of a
// giflib-written file without global table or extensions.
std::vector<uint8_t> GiflibImageData(int width, int height, int bits, const std::vector<uint8_t>& pixels,
                                     int* minCode) {
  giflib_files::File file;
  file.width = width;
  file.height = height;
  giflib_files::Frame frame;
  frame.width = width;
  frame.height = height;
  frame.localMap.resize(size_t{1} << bits);
  frame.pixels = pixels;
  file.frames.push_back(frame);
  const std::vector<uint8_t> gif = giflib_files::Encode(file);
  // A 13-byte header with screen descriptor, a 10-byte image descriptor and the local table of 3 *
  // 2^bits bytes come before the minimum code size. This offset holds only because the file has no
  // global table or extensions.
  const size_t start = 13 + 10 + 3 * (size_t{1} << bits);
  *minCode = gif[start];
  return {gif.begin() + start + 1, gif.end() - 1};  // drop the trailer
}

// Covers depths 1 to 8, from a single pixel to a million pixels, with noise, a ramp, and one flat
// colour.
TEST(LzwDecoder, DecodesGiflibDataOfEveryDepthAndContent) {
  struct Case {
    int width, height, bits;
    const char* content;
  };
  const Case cases[] = {{1, 1, 1, "noise"},      {7, 3, 2, "noise"},     {64, 64, 4, "ramp"},
                        {640, 480, 8, "noise"},  {640, 480, 8, "ramp"},  {300, 200, 8, "flat"},
                        {1000, 1000, 3, "noise"}, {255, 2, 5, "noise"}};
  std::mt19937 rng(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.content);
    std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * c.height);
    for (size_t i = 0; i < pixels.size(); ++i) {
      const int colours = 1 << c.bits;
      if (std::string(c.content) == "noise") pixels[i] = static_cast<uint8_t>(rng() % colours);
      else if (std::string(c.content) == "ramp") pixels[i] = static_cast<uint8_t>((i / 7 + i % c.width) % colours);
      else pixels[i] = static_cast<uint8_t>(colours - 1);
    }
    int minCode = 0;
    const auto data = GiflibImageData(c.width, c.height, c.bits, pixels, &minCode);
    EXPECT_EQ(DecodeBothWays(data, minCode, pixels.size()), pixels);

    // A second pass reads exactly the frame's pixels; Finish must then consume the rest of the
    // image data, terminator included, without any warning.
    MemoryInput input(data);
    LzwDecoder decoder(input, minCode);
    std::vector<uint8_t> out(pixels.size());
    decoder.DecodeRun(out.data(), out.size());
    decoder.Finish();
    EXPECT_EQ(input.position(), data.size()) << "left inside the image data";
    EXPECT_TRUE(input.warnings.empty());
  }
}

TEST(LzwDecoder, HandPackedCornerCases) {
  struct Case {
    const char* name;
    int minCode;
    std::vector<int> codes;
    std::vector<uint8_t> expected;
    int result;  // 0, or the negative answer that ends the pixels
  };
  // For size 11: 2050 is (2047, 5) and 2051 is (5, 2047). The literal 2047 shows as 0xFF, its low
  // byte. There is no end code, and decoding stops after the six pixels asked for.
  const Case cases[] = {
      {"repeated clear codes decode as one", 2, {4, 4, 4, 1, 2, 6, 5}, {1, 2, 1, 2}, kLzwEndCode},
      // 1, then code 6 = next free: the string of 1 plus its own first pixel.
      {"code equal to the next free code", 2, {4, 1, 6, 6, 5}, {1, 1, 1, 1, 1}, kLzwEndCode},
      {"end code right after a clear code", 2, {4, 3, 4, 5}, {3}, kLzwEndCode},
      {"minimum code size 11", 11, {2048, 2047, 5, 2050, 2051}, {0xFF, 5, 0xFF, 5, 5, 0xFF}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CodePacker packer(c.minCode);
    for (int code : c.codes) packer.Put(code);
    int result = 0;
    // One pixel more than expected is asked for whenever an end answer is expected, so the decoder
    // has to reach it.
    EXPECT_EQ(DecodeBothWays(packer.Blocks(), c.minCode, c.expected.size() + (c.result ? 1 : 0), &result),
              c.expected);
    EXPECT_EQ(result, c.result);
  }
}

TEST(LzwDecoder, FullTableKeepsTwelveBitCodesWithoutNewEntries) {
  CodePacker packer(2);
  std::vector<uint8_t> expected;
  packer.Put(4);
  // Literals only: entry k holds (literal k-6, literal k-5).
  int literal = 0;
  // With minimum size 2 the width has reached 12 by the time the table is full.
  while (packer.nextFree() < 4096) {
    packer.Put(literal);
    expected.push_back(static_cast<uint8_t>(literal));
    literal = (literal + 1) % 4;
  }
  ASSERT_EQ(packer.width(), 12);
  const uint8_t a = expected[4089], b = expected[4090];
  // Code 4095 gives a, b. Literal 1 adds no entry because the table is full, so the following 4095
  // still decodes as a, b, and the end code is still read at 12 bits.
  packer.Put(4095).Put(1).Put(4095).Put(5);
  for (uint8_t p : {a, b, uint8_t{1}, a, b}) expected.push_back(p);
  int result = 0;
  EXPECT_EQ(DecodeBothWays(packer.Blocks(), 2, expected.size() + 1, &result), expected);
  EXPECT_EQ(result, kLzwEndCode);
}

// 3000 literals take next free from 258 to 3257, so codes grow from 9 to 12 bits without filling
// the table, and every block size is tried on the same codes.
TEST(LzwDecoder, CodesStraddleSubBlocksOfAnySize) {
  CodePacker packer(8);
  std::vector<uint8_t> expected;
  packer.Put(256);
  for (int i = 0; i < 3000; ++i) {
    const int p = (i * 37) % 256;
    packer.Put(p);
    expected.push_back(static_cast<uint8_t>(p));
  }
  packer.Put(257);
  for (size_t blockSize : {1, 2, 3, 254, 255}) {
    SCOPED_TRACE(blockSize);
    const auto data = packer.Blocks(blockSize);
    EXPECT_EQ(DecodeBothWays(data, 8, expected.size()), expected);
  }
}

TEST(LzwDecoder, TruncatedAndEmptyData) {
  CodePacker packer(8);
  packer.Put(256);
  for (int i = 0; i < 400; ++i) packer.Put(i % 200);
  auto data = packer.Blocks();
  // One length byte plus 99 of the 255 data bytes it announces.
  data.resize(100);  // cut inside the first sub-block

  MemoryInput input(data);
  LzwDecoder decoder(input, 8);
  std::vector<uint8_t> out(400);
  EXPECT_LT(decoder.DecodeRun(out.data(), out.size()), 400u);
  EXPECT_EQ(decoder.LastResult(), kLzwDataExhausted);
  // Finish reports the cut as a warning and does not throw.
  decoder.Finish();
  EXPECT_EQ(input.warnings, std::vector<std::string>{"Premature end of data"});

  // A terminator straight away. The 0x3B after it must stay unread.
  MemoryInput empty(std::vector<uint8_t>{0, 0x3B});
  LzwDecoder none(empty, 8);
  EXPECT_EQ(none.NextPixel(), kLzwDataExhausted);
  none.Finish();
  EXPECT_EQ(empty.warnings, std::vector<std::string>{"Decoder bit buffer under-run"});
  EXPECT_EQ(empty.position(), 1u) << "the byte after the terminator is not read";
}

TEST(LzwDecoder, FinishSkipsUnreadBlocksAndNeverReadsPastTheTerminator) {
  CodePacker packer(2);
  packer.Put(4);
  for (int i = 0; i < 600; ++i) packer.Put(i % 4);
  packer.Put(5);
  // Sub-blocks of 10 bytes, so 20 pixels leave many blocks unread; 0x2C stands for whatever
  // follows the image data.
  auto data = packer.Blocks(10);
  data.push_back(0x2C);  // the next block

  MemoryInput early(data);
  LzwDecoder decoder(early, 2);
  std::vector<uint8_t> out(20);
  EXPECT_EQ(decoder.DecodeRun(out.data(), out.size()), 20u);
  // Finish must skip the remaining sub-blocks and the terminator, and stop just before the 0x2C.
  decoder.Finish();
  EXPECT_EQ(early.position(), data.size() - 1);

  // The end code comes early; asking again afterwards must not read on.
  CodePacker shortPacker(2);
  shortPacker.Put(4).Put(1).Put(5);
  auto shortData = shortPacker.Blocks();
  shortData.push_back(0x21);
  MemoryInput input(shortData);
  LzwDecoder ended(input, 2);
  EXPECT_EQ(ended.NextPixel(), 1);
  EXPECT_EQ(ended.NextPixel(), kLzwEndCode);
  ended.Finish();
  EXPECT_EQ(ended.NextPixel(), kLzwEndCode);
  EXPECT_EQ(input.position(), shortData.size() - 1);
}

TEST(LzwDecoder, LoopingPrefixChainsAreRefused) {
  // 7 (undefined) then 6 (= next free) make entry 6 -> 7; 0 makes entry
  // 7 -> 6; code 6 then walks 6, 7, 6, ...; the self-referring variant
  // makes entry 7 -> 7.
  const std::vector<std::vector<int>> streams = {{7, 6, 0, 6}, {0, 7, 7, 7}};
  for (const auto& codes : streams) {
    CodePacker packer(2);
    for (int code : codes) packer.Put(code);
    const auto data = packer.Blocks();
    // Both the run path and the pixel-by-pixel path must throw. The empty loop only draws pixels
    // until a negative answer or 64 pixels.
    for (bool run : {true, false}) {
      MemoryInput input(data);
      LzwDecoder decoder(input, 2);
      std::vector<uint8_t> out(64);
      try {
        if (run) {
          decoder.DecodeRun(out.data(), out.size());
        } else {
          for (int i = 0; i < 64 && decoder.NextPixel() >= 0; ++i) {
          }
        }
        ADD_FAILURE() << "no error";
      } catch (const DecoderError& e) {
        EXPECT_STREQ(e.what(), "Circular decoder table entry");
      }
    }
  }
}

// 300 rounds of 1 to 600 random bytes with minimum code sizes 0 to 11. Each round must end, with
// both paths agreeing, either normally or with one of the two known errors.
TEST(LzwDecoder, RandomDataEndsAndBothPathsAgree) {
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> data(1 + rng() % 600);
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    const int minCode = static_cast<int>(rng() % 12);
    try {
      DecodeBothWays(data, minCode, 5000);
    } catch (const DecoderError& e) {
      const std::string message = e.what();
      EXPECT_TRUE(message == "Circular decoder table entry" || message == "Premature end of data") << message;
    }
  }
}

}  // namespace
