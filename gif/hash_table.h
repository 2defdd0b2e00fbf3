// THashTable: the LZW encoder's dictionary from (prefix code, pixel) to string code.
//
// The table is a direct index of 4096 x 256 entries (key = prefix x 256 + pixel, below 2^20)
// holding a code, checked against a 4096-entry record of the key each live code was stored
// under. A stale index entry (left from before EmptyAll, or from an earlier frame) names a code
// whose recorded key differs, so it is ignored. This makes Fetch and Store a single lookup that
// always ends, and EmptyAll a 16 KB fill instead of clearing the 2 MB index.
//
// The 2 MB index block is kept per thread between tables, so encoding a frame allocates it only
// once per thread. Not thread-safe: one table serves one encoder in one thread.
#pragma once

#include <cstdint>
#include <memory>

class THashTable {
 public:
  static constexpr int kCodeCount = 4096;
  static constexpr uint32_t kKeyCount = 4096u * 256u;

  THashTable();
  ~THashTable();
  THashTable(const THashTable&) = delete;
  THashTable& operator=(const THashTable&) = delete;

  // The code stored under key since the last EmptyAll, or -1. key must be below kKeyCount.
  int Fetch(uint32_t key) const {
    const uint16_t code = Index[key];
    return KeyOfCode[code] == key ? code : -1;
  }

  // Stores code (its low 12 bits) under key; key must be below kKeyCount.
  void Store(uint32_t key, int code) {
    const uint16_t c = static_cast<uint16_t>(code & 0xFFF);
    Index[key] = c;
    KeyOfCode[c] = key;
  }

  // Forgets every stored code.
  void EmptyAll();

 private:
  static constexpr uint32_t kNoKey = 0xFFFFFFFFu;
  std::unique_ptr<uint16_t[]> Index;  // kKeyCount entries, each a code below 4096
  uint32_t KeyOfCode[kCodeCount];
};
