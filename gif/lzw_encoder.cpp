/*
 * TLZWEncoder turns a frame's pixel indices into GIF LZW codes. SetLossy builds, for each palette
 * index, a short list of nearby colours. CompressPixels creates the string table, sends a clear
 * code and runs the CompressAll variant that fits the settings. CompressAll walks the pixels with
 * a greedy longest match, packs codes through a TLzwCodeSink and writes its bit and code state
 * back to the members.
 */
#include "gif/lzw_encoder.h"

#include <algorithm>
#include <cstdlib>

#include "gif/lzw_code_sink.h"

namespace {

constexpr int kMaxCodeSize = 12;
constexpr uint16_t kLastCode = 4095;  // never assigned: a clear is sent instead
}  // namespace

// Distance is the largest of the three channel differences; e.g. (10,10,10) against (12,15,9)
// gives max(2,5,1)=5, near only at level 5 or more. The transparent index neither gets nor gives
// alternatives, and sorting pairs keeps the nearest first, ties by lower index.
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
  // A pending clear resets the width; otherwise the width grows once the next free code passes the
  // current limit.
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
  // Releases the table however CompressPixels leaves, including when ColorNotInTable does not
  // return normally.
  struct DropDictionary {
    std::unique_ptr<THashTable>& Dictionary;
    ~DropDictionary() { Dictionary.reset(); }
  } drop{Dictionary};

  EmitClear();
  // Colour checks are skipped only when every byte value is a valid index; the lossy variant
  // always checks.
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
  // The sink resumes from the leftover bits, so codes continue exactly where earlier output
  // stopped.
  TLzwCodeSink sink(*Packer, BitBucket, BitCount);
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
    // Flushes the whole bytes so the output so far is written before the colour error is raised.
    sink.Finish(BitBucket, BitCount);
    ColorNotInTable();
  };

  ForEachPixelRun(PixelData, LineLength, LineCount, InterlacedOrder,
                  [&](const uint8_t* p, int64_t n) {
    const uint8_t* const end = p + n;
    // The string starts only once, so strings run across pixel runs and rows.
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
      // With no exact extension, the first near colour that continues the string is taken, so the
      // decoder shows that colour instead.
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
      // Code 4095 is never assigned: a clear goes out at the current width and the table starts
      // over.
      if (next >= kLastCode) {
        sink.Put(clearCode, size);
        size = static_cast<int>(startSize);
        limit = startLimit;
        next = firstFree;
        dict.EmptyAll();
      } else {
        // Reuses the slot looked up for (current, c) before current changed.
        dict.StoreSlot(slot, static_cast<int>(next));
        ++next;
      }
    }
  });
  // Sends the final string; the end code is left to the caller.
  emit(current);

  sink.Finish(BitBucket, BitCount);
  CodeSize = size;
  CodeLimit = static_cast<uint16_t>(limit);
  NextCode = static_cast<uint16_t>(next);
  CurrentString = static_cast<uint16_t>(current);
  ClearPending = false;
}
