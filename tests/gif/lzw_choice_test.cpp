// Choosing among offered indices: only offered indices are taken, nothing changes
// without offers, and the encoder codes the choices in fewer bytes.
#include "gif/lzw_choice.h"

#include <gtest/gtest.h>

#include <random>

#include "gif/gif_image.h"
#include "gif_test_support.h"
#include "giflib_oracle.h"

namespace {

// A noisy ramp over a 256-entry table: pixel values wander by a few steps.
std::vector<uint8_t> NoisyRamp(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> noise(-3, 3);
  std::vector<uint8_t> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(uint8_t(std::clamp(x + y / 2 + 8 + noise(random), 1, 254)));
  return pixels;
}

std::vector<uint8_t> Encoded(const std::vector<uint8_t>& pixels, int width, int height) {
  TGIFImage image;
  AddIndexedFrame(image, width, height, 256, pixels);
  return Save(image);
}

struct Offers {
  std::vector<uint8_t> counts, alternatives;
  static constexpr int kStride = 4;
  TLzwAlternatives View() const { return {counts.data(), alternatives.data(), kStride}; }
};

TEST(LzwChoice, NoOffersLeavePixelsAlone) {
  std::vector<uint8_t> pixels = NoisyRamp(64, 48, 3);
  const std::vector<uint8_t> before = pixels;
  const Offers none{std::vector<uint8_t>(pixels.size(), 0), std::vector<uint8_t>(pixels.size() * 4)};
  ChooseLzwIndices(pixels.data(), int64_t(pixels.size()), none.View(), 8);
  EXPECT_EQ(pixels, before);
}

TEST(LzwChoice, TakesOnlyOfferedIndicesAndShortensTheCode) {
  const int width = 200, height = 120;
  // Offers: the neighbouring values (a lossy choice), a transparent index 0 on a
  // block (a pixel that may be left to the canvas), or both.
  struct Case {
    const char* name;
    bool neighbours, transparent;
  };
  for (const Case& c : {Case{"neighbours", true, false}, Case{"transparent", false, true},
                        Case{"both", true, true}}) {
    const std::vector<uint8_t> own = NoisyRamp(width, height, 11);
    Offers offers{std::vector<uint8_t>(own.size(), 0), std::vector<uint8_t>(own.size() * Offers::kStride)};
    for (size_t i = 0; i < own.size(); ++i) {
      uint8_t* o = offers.alternatives.data() + i * Offers::kStride;
      int n = 0;
      const int x = int(i % width), y = int(i / width);
      if (c.transparent && x >= 40 && x < 160 && y >= 20 && y < 100) o[n++] = 0;
      if (c.neighbours) {
        o[n++] = uint8_t(own[i] - 1);
        o[n++] = uint8_t(own[i] + 1);
      }
      offers.counts[i] = uint8_t(n);
    }
    std::vector<uint8_t> chosen = own;
    ChooseLzwIndices(chosen.data(), int64_t(chosen.size()), offers.View(), 8);
    for (size_t i = 0; i < own.size(); ++i) {
      const uint8_t* o = offers.alternatives.data() + i * Offers::kStride;
      const bool offered = chosen[i] == own[i] || std::find(o, o + offers.counts[i], chosen[i]) != o + offers.counts[i];
      ASSERT_TRUE(offered) << c.name << " pixel " << i;
    }
    const std::vector<uint8_t> exact = Encoded(own, width, height);
    const std::vector<uint8_t> bytes = Encoded(chosen, width, height);
    EXPECT_EQ(DecodeWithGiflib(bytes).frames.at(0).pixels, chosen) << c.name;
    EXPECT_LT(bytes.size(), exact.size() * 4 / 5) << c.name;
  }
}

}  // namespace
