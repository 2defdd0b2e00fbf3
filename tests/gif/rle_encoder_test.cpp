#include "gif/rle_encoder.h"

#include <gtest/gtest.h>

#include "code_packing.h"
#include "gif_test_support.h"

namespace {

std::vector<uint8_t> EncodeRLE(int depth, int width, int height, const std::vector<uint8_t>& px) {
  TMemoryStream stream;
  TRLEEncoder encoder;
  encoder.Encode(&stream, depth, width, height, false, px.data(), 1 << depth);
  return Bytes(stream);
}

TEST(RleEncoder, CodesAFlatFrameAsGrowingRuns) {
  // 1000 pixels of one colour at depth 8: clear, the pixel, run codes 258..300 (runs of 2 to
  // 44, 990 pixels so far), 266 for the last 10 pixels, end: 47 codes of 9 bits.
  std::vector<std::pair<int, int>> codes = {{256, 9}, {5, 9}};
  for (int code = 258; code <= 300; ++code) codes.push_back({code, 9});
  codes.push_back({266, 9});
  codes.push_back({257, 9});
  ASSERT_EQ(codes.size(), 47u);
  EXPECT_EQ(EncodeRLE(8, 1000, 1, std::vector<uint8_t>(1000, 5)), PackImageData(8, codes));
}

TEST(RleEncoder, ClearsAfterNineSingleCodesAtDepthOne) {
  // Alternating pixels: each group of nine plain codes (1-3 at 3 bits, 4-9 at 4 bits) is
  // followed by a clear code; 20 pixels leave two codes after the second clear.
  std::vector<uint8_t> px(20);
  for (size_t i = 0; i < px.size(); ++i) px[i] = i % 2;
  std::vector<std::pair<int, int>> codes = {{4, 3}};
  for (int group = 0; group < 2; ++group) {
    for (int i = 0; i < 9; ++i) codes.push_back({(group * 9 + i) % 2, i < 3 ? 3 : 4});
    codes.push_back({4, 4});
  }
  codes.push_back({0, 3});
  codes.push_back({1, 3});
  codes.push_back({5, 3});
  EXPECT_EQ(EncodeRLE(1, 20, 1, px), PackImageData(2, codes));
}

TEST(RleEncoder, CountsTheCodesOfARun) {
  struct Case {
    int64_t count, maxRun;
    int codes;
  } cases[] = {{10, 100, 4}, {11, 100, 5}, {1, 100, 1}, {0, 100, 0}, {3, 2, 2}, {7, 2, 5}};
  for (const Case& c : cases)
    EXPECT_EQ(TRLEEncoder::CodesForRun(c.count, c.maxRun), c.codes) << c.count << "/" << c.maxRun;

  const std::pair<int64_t, int64_t> roots[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2},
                                                {99, 9}, {100, 10}, {1000000, 1000}};
  for (auto [x, r] : roots) EXPECT_EQ(TRLEEncoder::IntSqrt(x), r) << x;
}

}  // namespace
