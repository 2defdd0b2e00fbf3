#include "gif/hash_table.h"

#include <algorithm>
#include <cstring>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {
// One spare index block per thread, handed from one table to the next.
thread_local std::unique_ptr<uint16_t[], void (*)(uint16_t*)> tSpareIndex{
    nullptr, [](uint16_t* p) { std::free(p); }};
constexpr size_t kIndexBytes = size_t(THashTable::kKeyCount) * sizeof(uint16_t);
}  // namespace

THashTable::IndexBlock THashTable::NewIndexBlock() {
  // 2 MB aligned, so the block can live in one huge page and random lookups miss the TLB less.
  void* block = std::aligned_alloc(kIndexBytes, kIndexBytes);
  if (block == nullptr) throw std::bad_alloc();
#ifdef __linux__
  madvise(block, kIndexBytes, MADV_HUGEPAGE);
#endif
  std::memset(block, 0, kIndexBytes);  // every entry names code 0 until stored
  return IndexBlock(static_cast<uint16_t*>(block));
}

THashTable::THashTable() {
  if (tSpareIndex)
    Index.reset(tSpareIndex.release());
  else
    Index = NewIndexBlock();
  EmptyAll();
}

THashTable::~THashTable() {
  if (!tSpareIndex) tSpareIndex.reset(Index.release());
}

void THashTable::EmptyAll() { std::fill(std::begin(SlotOfCode), std::end(SlotOfCode), kNoSlot); }
