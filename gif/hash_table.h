// THashTable: the LZW encoder's dictionary from (prefix code, pixel) to string code.
//
// The table is a direct index of 256 x 4096 entries holding a code, checked against a
// 4096-entry record of the slot each live code was stored in. A stale index entry (left from
// before EmptyAll, or from an earlier frame) names a code whose recorded slot differs, so it is
// ignored. Fetch and Store are a single lookup that always ends, and EmptyAll is a 16 KB fill
// instead of clearing the 2 MB index.
//
// Entries are grouped by pixel, then prefix: the strings a frame extends at one moment (recent
// codes, a few pixel values) sit close together in memory. The 2 MB index block is kept per
// thread between tables (and asks for huge pages where the system offers them), so encoding
// allocates it once per thread. Not thread-safe: one table serves one encoder in one thread.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

class THashTable {
 public:
  static constexpr int kCodeCount = 4096;
  // Keys are prefix x 256 + pixel, below kKeyCount.
  static constexpr uint32_t kKeyCount = 4096u * 256u;

  THashTable();
  ~THashTable();
  THashTable(const THashTable&) = delete;
  THashTable& operator=(const THashTable&) = delete;

  // The code stored under key since the last EmptyAll, or -1.
  int Fetch(uint32_t key) const { return FetchSlot(SlotOf(key >> 8, key & 0xFF)); }
  // Stores code (its low 12 bits) under key.
  void Store(uint32_t key, int code) { StoreSlot(SlotOf(key >> 8, key & 0xFF), code); }
  // Forgets every stored code.
  void EmptyAll();

  // The same operations on a slot number, for the coding loop.
  static uint32_t SlotOf(uint32_t prefix, uint32_t pixel) { return (pixel << 12) | prefix; }
  int FetchSlot(uint32_t slot) const {
    const uint16_t code = Index[slot];
    return SlotOfCode[code] == slot ? code : -1;
  }
  void StoreSlot(uint32_t slot, int code) {
    const uint16_t c = static_cast<uint16_t>(code & 0xFFF);
    Index[slot] = c;
    SlotOfCode[c] = slot;
  }

 private:
  struct FreeBlock {
    void operator()(uint16_t* p) const { std::free(p); }
  };
  using IndexBlock = std::unique_ptr<uint16_t[], FreeBlock>;
  static IndexBlock NewIndexBlock();

  static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
  IndexBlock Index;  // kKeyCount entries, each a code below 4096
  uint32_t SlotOfCode[kCodeCount];
};
