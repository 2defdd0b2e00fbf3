#include "gif/lzw_encoder.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "code_packing.h"
#include "gif_test_support.h"
#include "platform/gif_exception.h"

namespace {

std::vector<uint8_t> EncodeLZW(int depth, int width, int height, const std::vector<uint8_t>& px,
                               int colorLimit, bool interlaced = false) {
  TMemoryStream stream;
  TLZWEncoder encoder;
  encoder.Encode(&stream, depth, width, height, interlaced, px.empty() ? nullptr : px.data(),
                 colorLimit);
  return Bytes(stream);
}

// The coding rules written out as simply as possible (a map for a dictionary, one code at a
// time), to hold the fast coder to the same bytes.
std::vector<uint8_t> ReferenceLZW(int depth, const std::vector<uint8_t>& px) {
  const int minSize = depth < 2 ? 2 : depth;
  const int clear = 1 << minSize, end = clear + 1;
  std::vector<std::pair<int, int>> codes;
  int size = minSize + 1, limit = (1 << size) - 1, next = clear + 2;
  std::map<int, int> dict;
  auto emit = [&](int code) {
    codes.push_back({code, size});
    if (next > limit) {
      ++size;
      limit = size == 12 ? 4096 : (1 << size) - 1;
    }
  };
  auto emitClear = [&] {
    codes.push_back({clear, size});
    size = minSize + 1;
    limit = (1 << size) - 1;
    dict.clear();
    next = clear + 2;
  };
  emitClear();
  int current = px[0];
  for (size_t i = 1; i < px.size(); ++i) {
    const int key = current * 256 + px[i];
    if (auto it = dict.find(key); it != dict.end()) {
      current = it->second;
      continue;
    }
    emit(current);
    current = px[i];
    if (next >= 4095) {
      emitClear();
    } else {
      dict[key] = next++;
    }
  }
  emit(current);
  codes.push_back({end, size});
  return PackImageData(minSize, codes);
}

TEST(LzwEncoder, WritesTheKnownBytesOfSmallFrames) {
  struct Case {
    const char* name;
    int depth, width, height;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> expected;
  } cases[] = {
      // clear 4, 0, 1, end 5 at 3 bits
      {"two pixels depth 1", 1, 2, 1, {0, 1}, {0x02, 0x02, 0x44, 0x0A, 0x00}},
      // no pixels: the end code alone
      {"no pixels depth 1", 1, 0, 0, {}, {0x02, 0x01, 0x05, 0x00}},
      {"no pixels depth 8", 8, 5, 0, {}, {0x08, 0x02, 0x01, 0x01, 0x00}},
      {"one pixel depth 8", 8, 1, 1, {7}, PackImageData(8, {{256, 9}, {7, 9}, {257, 9}})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeLZW(c.depth, c.width, c.height, c.pixels, 1 << c.depth), c.expected)
        << c.name;
  }
}

TEST(LzwEncoder, MatchesTheCodingRulesOnEveryKindOfContent) {
  std::mt19937 rng(7);
  for (int depth : {1, 2, 4, 7, 8}) {
    const int colors = 1 << depth;
    std::vector<std::vector<uint8_t>> inputs;
    std::vector<uint8_t> noise(40000), runs(40000), flat(9000, uint8_t(colors - 1));
    for (auto& p : noise) p = static_cast<uint8_t>(rng() % colors);
    for (size_t i = 0; i < runs.size(); ++i) runs[i] = static_cast<uint8_t>((i / 7 + i / 301) % colors);
    for (auto* v : {&noise, &runs, &flat}) {
      SCOPED_TRACE(depth);
      EXPECT_EQ(EncodeLZW(depth, static_cast<int>(v->size()), 1, *v, colors), ReferenceLZW(depth, *v));
    }
  }
}

TEST(LzwEncoder, WidensCodesOnlyAfterCode511AndClearsAfter4094) {
  // Noise at depth 8 fills the dictionary several times over; the reference above sends the
  // clear code at 12 bits after code 4094 and widens 9 -> 10 bits after code 511 is assigned.
  std::mt19937 rng(3);
  std::vector<uint8_t> px(100 * 100);
  for (auto& p : px) p = static_cast<uint8_t>(rng());
  const std::vector<uint8_t> bytes = EncodeLZW(8, 100, 100, px, 256);
  EXPECT_EQ(bytes, ReferenceLZW(8, px));
}

TEST(LzwEncoder, RefusesAPixelOutsideTheColorTable) {
  // A 10-entry table is written padded to 16 entries, but index 10 is still refused.
  std::vector<uint8_t> px = {1, 2, 3, 10, 4};
  TMemoryStream stream;
  TLZWEncoder encoder;
  try {
    encoder.Encode(&stream, 4, 5, 1, false, px.data(), 10);
    FAIL() << "no error";
  } catch (const GIFException& e) {
    EXPECT_STREQ(e.what(), "Color not in color table");
  }
  // Min code size and the flushed codes; no terminator.
  const std::vector<uint8_t> bytes = Bytes(stream);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[0], 4);
  EXPECT_EQ(bytes[1], bytes.size() - 2) << "one sub-block, no terminator after it";
}

TEST(LzwEncoder, RefusesABadFirstPixel) {
  std::vector<uint8_t> px = {200};
  TMemoryStream stream;
  TLZWEncoder encoder;
  EXPECT_THROW(encoder.Encode(&stream, 8, 1, 1, false, px.data(), 200), GIFException);
}

}  // namespace
