// Any bytes as LZW image data (first byte: the minimum code size): decoding
// ends, stays inside its tables, and the bulk path gives the same pixels as
// the pixel-by-pixel one.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "gif/lzw_decoder.h"

namespace {

// Both the input's short reads and the decoder's own failures raise this type, so the messages
// from the two runs can be compared.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Serves the fuzzer bytes to the decoder. pos_ is public so the test can check that both decoding
// paths stopped at the same byte.
class Input final : public gif_detail::LzwInput {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool ReadByte(uint8_t& byte) override {
    if (pos_ >= size_) return false;
    byte = data_[pos_++];
    return true;
  }
  uint64_t Remaining() override { return size_ - pos_; }
  void ReadExact(uint8_t* dst, size_t count) override {
    if (count > size_ - pos_) throw Failure("short");
    std::memcpy(dst, data_ + pos_, count);
    pos_ += count;
  }
  // Clamped to the bytes left, so pos_ never passes size_ and Remaining never wraps.
  void Skip(uint64_t count) override { pos_ += count < size_ - pos_ ? count : size_ - pos_; }
  void Warning(const char*) override {}
  [[noreturn]] void Fail(const char* message) override { throw Failure(message); }
  size_t pos_ = 0;

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The modulo keeps every first byte usable as a minimum code size from 0 to kLzwMaxMinCodeSize.
  const int minCodeSize = data[0] % (gif_detail::kLzwMaxMinCodeSize + 1);
  // Both runs stop at 65536 pixels, so each run stays short however long the code stream is.
  constexpr size_t kPixels = 1 << 16;
  std::vector<uint8_t> bulk(kPixels), single;
  std::string bulkError, singleError;
  size_t bulkPos = 0, singlePos = 0;
  {
    Input input(data + 1, size - 1);
    gif_detail::LzwDecoder decoder(input, minCodeSize);
    try {
      // DecodeRun returns the number of pixels it wrote, and bulk is trimmed to that count.
      bulk.resize(decoder.DecodeRun(bulk.data(), kPixels));
      decoder.Finish();
    } catch (const Failure& e) {
      bulkError = e.what();
    }
    bulkPos = input.pos_;
  }
  {
    Input input(data + 1, size - 1);
    gif_detail::LzwDecoder decoder(input, minCodeSize);
    try {
      // The single path stops at the same 65536-pixel cap, or when NextPixel returns a negative
      // value, which marks the end of the data.
      int pixel;
      while (single.size() < kPixels && (pixel = decoder.NextPixel()) >= 0) single.push_back(uint8_t(pixel));
      decoder.Finish();
    } catch (const Failure& e) {
      singleError = e.what();
    }
    singlePos = input.pos_;
  }
  // Both paths must fail with the same message. Where neither fails, they must also give the same
  // pixels and have read the same number of input bytes.
  if (bulkError != singleError) __builtin_trap();
  if (bulkError.empty() && (bulk != single || bulkPos != singlePos)) __builtin_trap();
  return 0;
}
