#include "gif/hash_table.h"

#include <algorithm>

namespace {
// One spare index block per thread, handed from one table to the next.
thread_local std::unique_ptr<uint16_t[]> tSpareIndex;
}  // namespace

THashTable::THashTable() {
  if (tSpareIndex)
    Index = std::move(tSpareIndex);
  else
    Index = std::make_unique<uint16_t[]>(kKeyCount);  // zeroed: every entry names code 0
  EmptyAll();
}

THashTable::~THashTable() {
  if (!tSpareIndex) tSpareIndex = std::move(Index);
}

void THashTable::EmptyAll() { std::fill(std::begin(KeyOfCode), std::end(KeyOfCode), kNoKey); }
