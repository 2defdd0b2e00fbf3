#include "platform/resample.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/dc.h"

namespace {

// A picture with a different colour at every pixel, so any misplaced sample shows.
void Noise(TBitmap& bitmap, int width, int height, TPixelFormat format) {
  bitmap.SetPixelFormat(format);
  bitmap.SetSize(width, height);
  uint32_t state = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      state = state * 1103515245u + 12345u;
      bitmap.SetPixel(x, y, (state >> 8) & 0xFFFFFF);
    }
  }
}

// The canvas's own stretch of `source`'s block into `target`: what the
// kernels must match.
void CanvasStretch(TBitmap& source, const TRect& block, int width, int height, int mode, TBitmap& target) {
  target.SetPixelFormat(source.PixelFormat());
  target.SetSize(width, height);
  SetStretchBltMode(target.Canvas()->Handle(), mode);
  StretchBlt(target.Canvas()->Handle(), 0, 0, width, height, source.Canvas()->Handle(), block.Left, block.Top,
             block.Width(), block.Height(), SRCCOPY);
}

TEST(Resample, KernelsMatchTheCanvasStretchModes) {
  struct Case {
    int source_w, source_h;
    TRect block;  // of the source
    int target_w, target_h;
  };
  const Case cases[] = {
      {40, 30, {0, 0, 40, 30}, 20, 15},   // halved
      {40, 30, {0, 0, 40, 30}, 80, 60},   // doubled
      {41, 29, {0, 0, 41, 29}, 13, 7},    // no common factor
      {37, 23, {5, 3, 30, 20}, 11, 40},   // a block (crop as a sub-view), squeezed one way, stretched the other
      {1920, 1080, {0, 0, 1920, 1080}, 80, 60},  // a thumbnail
      {16, 16, {0, 0, 16, 16}, 16, 16},   // the same size
  };
  for (TPixelFormat format : {pf24bit, pf32bit}) {
    for (const Case& c : cases) {
      TBitmap source;
      Noise(source, c.source_w, c.source_h, format);
      const TPixelView block =
          source.View().SubView(c.block.Left, c.block.Top, c.block.Width(), c.block.Height());
      for (int mode : {HALFTONE, COLORONCOLOR}) {
        TBitmap expected;
        CanvasStretch(source, c.block, c.target_w, c.target_h, mode, expected);
        TBitmap actual(c.target_w, c.target_h, format);
        const TMutablePixelView out = actual.MutableView();
        ASSERT_TRUE(mode == HALFTONE ? ResampleAreaAverage(block, out) : ResampleNearest(block, out));
        int differences = 0;
        for (int y = 0; y < c.target_h; ++y) {
          for (int x = 0; x < c.target_w; ++x) differences += actual.Pixel(x, y) != expected.Pixel(x, y);
        }
        EXPECT_EQ(differences, 0) << c.source_w << "x" << c.source_h << " to " << c.target_w << "x"
                                  << c.target_h << " mode " << mode << " bits " << PixelFormatBits(format);
      }
    }
  }
}

TEST(Resample, RefusesViewsItCannotRead) {
  TBitmap indexed(4, 4, pf8bit), colour(4, 4, pf24bit), wide(2, 2, pf32bit);
  EXPECT_FALSE(ResampleAreaAverage(indexed.View(), colour.MutableView()));
  EXPECT_FALSE(ResampleNearest(colour.View(), wide.MutableView()));  // layouts differ
  EXPECT_FALSE(ResampleAreaAverage(TPixelView{}, colour.MutableView()));
  // A 16-bit bitmap has no view to give.
  TBitmap high(4, 4, pf16bit);
  EXPECT_TRUE(high.View().Empty());
}

}  // namespace
