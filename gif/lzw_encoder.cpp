#include "gif/lzw_encoder.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kMaxCodeSize = 12;
constexpr uint16_t kLastCode = 4095;  // never assigned: a clear is sent instead

// Code packer of the coding loop: a 64-bit accumulator emptied 32 bits at a time into a local
// buffer that goes to the sub-block writer in chunks.
class FastCodeSink {
 public:
  FastCodeSink(TGIFWriter& packer, uint32_t bucket, int bits)
      : Packer(packer), Bucket(bucket), Bits(bits) {}

  void Put(uint32_t code, int size) {
    Bucket |= static_cast<uint64_t>(code) << Bits;
    Bits += size;
    if (Bits >= 32) {
      uint8_t* out = Buffer + Fill;
      out[0] = static_cast<uint8_t>(Bucket);
      out[1] = static_cast<uint8_t>(Bucket >> 8);
      out[2] = static_cast<uint8_t>(Bucket >> 16);
      out[3] = static_cast<uint8_t>(Bucket >> 24);
      Fill += 4;
      Bucket >>= 32;
      Bits -= 32;
      if (Fill >= kChunk) Drain();
    }
  }

  // Moves every whole byte to the writer; answers the bits left (fewer than 8).
  void Finish(uint32_t& bucket, int& bits) {
    while (Bits >= 8) {
      Buffer[Fill++] = static_cast<uint8_t>(Bucket);
      Bucket >>= 8;
      Bits -= 8;
    }
    Drain();
    bucket = static_cast<uint32_t>(Bucket);
    bits = Bits;
  }

 private:
  void Drain() {
    if (Fill > 0) Packer.Write(Buffer, Fill);
    Fill = 0;
  }

  static constexpr int kChunk = 4096;
  TGIFWriter& Packer;
  uint64_t Bucket;
  int Bits;
  int Fill = 0;
  uint8_t Buffer[kChunk + 8];
};

}  // namespace

void TLZWEncoder::SetLossy(int level, const uint8_t* rgb, int entries, int transparent) {
  Lossy = false;
  std::fill(std::begin(NearCount), std::end(NearCount), uint8_t{0});
  if (level <= 0 || rgb == nullptr) return;
  entries = std::min(entries, 256);
  for (int i = 0; i < entries; ++i) {
    if (i == transparent) continue;
    // Every other entry within reach, nearest first.
    std::pair<int, int> found[256];
    int count = 0;
    for (int j = 0; j < entries; ++j) {
      if (j == i || j == transparent) continue;
      const int d = std::max({std::abs(rgb[3 * i] - rgb[3 * j]), std::abs(rgb[3 * i + 1] - rgb[3 * j + 1]),
                              std::abs(rgb[3 * i + 2] - rgb[3 * j + 2])});
      if (d <= level) found[count++] = {d, j};
    }
    std::sort(found, found + count);
    NearCount[i] = static_cast<uint8_t>(std::min(count, kMaxNear));
    for (int k = 0; k < NearCount[i]; ++k) Near[i][k] = static_cast<uint8_t>(found[k].second);
    Lossy = Lossy || count > 0;
  }
}

void TLZWEncoder::EmitCode(int code) {
  TGIFEncoder::EmitCode(code);
  if (NextCode > CodeLimit || ClearPending) {
    if (ClearPending) {
      CodeSize = StartCodeSize;
      CodeLimit = CodeMask(StartCodeSize);
      ClearPending = false;
    } else {
      ++CodeSize;
      CodeLimit = CodeSize == kMaxCodeSize ? 4096 : CodeMask(CodeSize);
    }
  }
}

void TLZWEncoder::EmitClear() {
  TGIFEncoder::EmitClear();
  Dictionary->EmptyAll();
  NextCode = static_cast<uint16_t>(ClearCodeValue + 2);
}

void TLZWEncoder::CompressPixels() {
  Dictionary = std::make_unique<THashTable>();
  struct DropDictionary {
    std::unique_ptr<THashTable>& Dictionary;
    ~DropDictionary() { Dictionary.reset(); }
  } drop{Dictionary};

  EmitClear();
  if (Lossy)
    CompressAll<true, true>();
  else if (ColorLimit >= 256)
    CompressAll<false, false>();
  else
    CompressAll<true, false>();
}

template <bool kCheckColors, bool kLossy>
void TLZWEncoder::CompressAll() {
  THashTable& dict = *Dictionary;
  FastCodeSink sink(*Packer, BitBucket, BitCount);
  int size = CodeSize;
  uint32_t limit = CodeLimit;
  uint32_t next = NextCode;
  const uint32_t clearCode = ClearCodeValue;
  const uint32_t firstFree = FirstFreeCode;
  const uint32_t startSize = StartCodeSize;
  const uint32_t startLimit = CodeMask(StartCodeSize);
  const uint32_t colorLimit = static_cast<uint32_t>(ColorLimit);
  uint32_t current = 0;
  bool first = true;

  // Emits a code and widens the codes that follow once the next free code needs it.
  auto emit = [&](uint32_t code) {
    sink.Put(code, size);
    if (next > limit) {
      ++size;
      limit = size == kMaxCodeSize ? 4096 : CodeMask(size);
    }
  };
  auto fail = [&]() {
    sink.Finish(BitBucket, BitCount);
    ColorNotInTable();
  };

  ForEachPixelRun(PixelData, LineLength, LineCount, InterlacedOrder,
                  [&](const uint8_t* p, int64_t n) {
    const uint8_t* const end = p + n;
    if (first) {
      current = *p++;
      if (kCheckColors && current >= colorLimit) fail();
      first = false;
    }
    for (; p < end; ++p) {
      const uint32_t c = *p;
      if (kCheckColors && c >= colorLimit) fail();
      const uint32_t slot = THashTable::SlotOf(current, c);
      const int code = dict.FetchSlot(slot);
      if (code >= 0) {
        current = static_cast<uint32_t>(code);
        continue;
      }
      if (kLossy) {
        int near_code = -1;
        for (int k = 0; k < NearCount[c] && near_code < 0; ++k)
          near_code = dict.FetchSlot(THashTable::SlotOf(current, Near[c][k]));
        if (near_code >= 0) {
          current = static_cast<uint32_t>(near_code);
          continue;
        }
      }
      emit(current);
      current = c;
      if (next >= kLastCode) {
        sink.Put(clearCode, size);
        size = static_cast<int>(startSize);
        limit = startLimit;
        next = firstFree;
        dict.EmptyAll();
      } else {
        dict.StoreSlot(slot, static_cast<int>(next));
        ++next;
      }
    }
  });
  emit(current);

  sink.Finish(BitBucket, BitCount);
  CodeSize = size;
  CodeLimit = static_cast<uint16_t>(limit);
  NextCode = static_cast<uint16_t>(next);
  CurrentString = static_cast<uint16_t>(current);
  ClearPending = false;
}
