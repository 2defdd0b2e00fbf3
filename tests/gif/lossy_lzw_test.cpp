// Lossy LZW: smaller image data, every pixel within the level of its own colour, and
// transparency kept exact; read back by giflib.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif_test_support.h"
#include "giflib_oracle.h"

namespace {

// A noisy grey ramp (entry i of the 256-entry table is grey i) with a transparent
// block of index 0.
std::vector<uint8_t> NoisyRamp(int width, int height) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> noise(-3, 3);
  std::vector<uint8_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool hole = x >= 20 && x < 40 && y >= 10 && y < 30;
      pixels.push_back(hole ? 0 : uint8_t(std::clamp(x + y / 2 + 10 + noise(random), 1, 255)));
    }
  }
  return pixels;
}

std::vector<uint8_t> SaveWithLevel(const std::vector<uint8_t>& pixels, int width, int height, int level) {
  TGIFImage image;
  image.LossyLevel = level;
  TGIFSubImage* frame = AddIndexedFrame(image, width, height, 256, pixels);
  auto* control = new TGIFGraphicControlExtension(frame);
  frame->ExtensionBlocks->Append(control);
  control->SetTransparentFlag(true);
  control->SetTransparentIndex(0);
  return Save(image);
}

TEST(LossyLZW, StaysWithinTheLevelKeepsTransparencyAndShrinks) {
  const int width = 160, height = 120;
  const std::vector<uint8_t> pixels = NoisyRamp(width, height);
  const std::vector<uint8_t> exact = SaveWithLevel(pixels, width, height, 0);
  EXPECT_EQ(DecodeWithGiflib(exact).frames.at(0).pixels, pixels);
  size_t previous = exact.size();
  for (int level : {2, 4, 8}) {
    const std::vector<uint8_t> bytes = SaveWithLevel(pixels, width, height, level);
    const GiflibFrame frame = DecodeWithGiflib(bytes).frames.at(0);
    ASSERT_EQ(frame.pixels.size(), pixels.size());
    int worst = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
      ASSERT_EQ(frame.pixels[i] == 0, pixels[i] == 0) << "pixel " << i << " level " << level;
      worst = std::max(worst, std::abs(frame.pixels[i] - pixels[i]));
    }
    EXPECT_LE(worst, level);
    EXPECT_LT(bytes.size(), previous) << "level " << level;
    previous = bytes.size();
  }
  EXPECT_LT(previous, exact.size() * 3 / 4);
}

}  // namespace
