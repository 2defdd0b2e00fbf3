#include "gif/hash_table.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(HashTable, HoldsAFullDictionaryAndForgetsItOnEmptyAll) {
  // More codes than a dictionary ever holds between clears, with keys spread over the whole
  // key space: every one comes back, and a miss always answers -1.
  auto table = std::make_unique<THashTable>();
  std::mt19937 rng(11);
  std::vector<uint32_t> keys;
  for (int code = 6; code < 4095; ++code) {
    uint32_t key;
    do key = rng() % THashTable::kKeyCount;
    while (table->Fetch(key) >= 0);
    table->Store(key, code);
    keys.push_back(key);
  }
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(table->Fetch(keys[i]), int(i) + 6);

  table->EmptyAll();
  for (uint32_t key : keys) EXPECT_EQ(table->Fetch(key), -1);

  // After a clear, a code stored under a new key does not answer for its old key.
  table->Store(keys[0] ^ 1, 6);
  EXPECT_EQ(table->Fetch(keys[0] ^ 1), 6);
  EXPECT_EQ(table->Fetch(keys[0]), -1);
}

TEST(HashTable, ANewTableSeesNothingOfTheLastOne) {
  {
    THashTable first;
    first.Store(0x12345, 300);
  }
  THashTable second;  // reuses the same index block
  EXPECT_EQ(second.Fetch(0x12345), -1);
  EXPECT_EQ(second.Fetch(0), -1);
}

}  // namespace
