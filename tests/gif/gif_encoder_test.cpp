// The encoders as a whole: row order of interlaced frames, and every kind of frame read back
// by giflib to the same indices.
#include "gif/gif_encoder.h"

#include <gtest/gtest.h>

#include <random>

#include "gif/lzw_encoder.h"
#include "gif/rle_encoder.h"
#include "gif_test_support.h"
#include "giflib_oracle.h"

namespace {

// Records the row of every pixel the base class's walk hands out.
class RowRecorder : public TGIFEncoder {
 public:
  // The row number of each row start that was visited, in visit order.
  std::vector<int> rows;

 protected:
  // Walks the pixels with the base class's cursor. The offset is read before TakePixel, and a row
  // is logged whenever that offset is a multiple of LineLength, which marks the first pixel of a
  // row.
  void CompressPixels() override {
    do {
      const int64_t offset = Cursor - PixelData;
      TakePixel();
      if (offset % LineLength == 0) rows.push_back(static_cast<int>(offset / LineLength));
    } while (NextPixel());
  }
};

TEST(GifEncoder, WalksInterlacedRowsInFourPasses) {
  // The expected orders follow the four interlace passes: every 8th row from 0, every 8th from 4,
  // every 4th from 2, then every 2nd from 1. For height 9 that gives 0,8 | 4 | 2,6 | 1,3,5,7.
  struct Case {
    int height;
    std::vector<int> rows;
  } cases[] = {
      {1, {0}},
      {2, {0, 1}},
      {3, {0, 2, 1}},
      {4, {0, 2, 1, 3}},
      {5, {0, 4, 2, 1, 3}},
      {9, {0, 8, 4, 2, 6, 1, 3, 5, 7}},
      {17, {0, 8, 16, 4, 12, 2, 6, 10, 14, 1, 3, 5, 7, 9, 11, 13, 15}},
  };
  for (const Case& c : cases) {
    const int width = 3;
    std::vector<uint8_t> px(static_cast<size_t>(width) * c.height);
    TMemoryStream stream;
    RowRecorder walker;
    // All pixels are zero because only the order of the rows matters here.
    walker.Encode(&stream, 8, width, c.height, true, px.data(), 256);
    EXPECT_EQ(walker.rows, c.rows) << "base walk, height " << c.height;

    std::vector<int> runRows;
    // ForEachPixelRun must hand out whole rows of width pixels, in the same interlaced order as
    // the base walk.
    ForEachPixelRun(px.data(), width, c.height, true, [&](const uint8_t* p, int64_t n) {
      EXPECT_EQ(n, width);
      runRows.push_back(static_cast<int>((p - px.data()) / width));
    });
    EXPECT_EQ(runRows, c.rows) << "run walk, height " << c.height;
  }
}

enum class Content { Flat, Noise, Natural };

// Flat fills every pixel with the top index. Noise draws each pixel from the seeded generator.
// Natural adds diagonal bands, a 40x30 checkerboard shifted by half the colours, and a random bump
// of one on about a third of the pixels. Every value is reduced modulo colors.
std::vector<uint8_t> MakePixels(Content content, int width, int height, int colors,
                                uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> px(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int v = 0;
      if (content == Content::Flat) v = colors - 1;
      if (content == Content::Noise) v = static_cast<int>(rng() % colors);
      // Gradients with edges and a little dither-like texture.
      if (content == Content::Natural)
        v = ((x * 3 + y * 2) / 16 + ((x / 40 + y / 30) % 2) * colors / 2 +
             static_cast<int>(rng() % 3 == 0)) % colors;
      px[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(v);
    }
  return px;
}

struct Shape {
  int width, height;
};

void ExpectGiflibReadsBack(TCompressionMethod method, int depth, bool interlaced,
                           Content content, Shape shape) {
  const int colors = 1 << depth;
  TGIFImage image;
  image.CompressionMethod = method;
  // The seed depends on depth and width, so each case repeats exactly while different cases get
  // different pixels.
  const auto px = MakePixels(content, shape.width, shape.height, colors, depth * 131 + shape.width);
  TGIFSubImage* frame = AddIndexedFrame(image, shape.width, shape.height, colors, px);
  frame->SetInterlaced(interlaced);
  // The frame is saved by this code and decoded by giflib, an independent reader, and the indices
  // must match exactly.
  const GiflibImage decoded = DecodeWithGiflib(Save(image));
  ASSERT_EQ(decoded.frames.size(), 1u);
  EXPECT_EQ(decoded.frames[0].interlaced, interlaced);
  EXPECT_TRUE(decoded.frames[0].pixels == px)
      << (method == cmRLE ? "RLE" : "LZW") << " depth " << depth << " interlaced "
      << interlaced << " content " << int(content) << " " << shape.width << "x" << shape.height;
}

// 2 methods × 8 depths × 2 orders × 3 contents × 5 shapes gives 480 round trips, including a 1x1
// frame and a 257-wide one.
TEST(GifEncoder, GiflibDecodesEveryDepthOrderAndContent) {
  const Shape shapes[] = {{1, 1}, {2, 3}, {17, 5}, {100, 100}, {257, 31}};
  for (TCompressionMethod method : {cmLZW, cmRLE})
    for (int depth = 1; depth <= 8; ++depth)
      for (bool interlaced : {false, true})
        for (Content content : {Content::Flat, Content::Noise, Content::Natural})
          for (Shape shape : shapes) ExpectGiflibReadsBack(method, depth, interlaced, content, shape);
}

// Frames of one million pixels, interlaced only for Natural content, plus a 2-bit LZW frame and a
// 1-bit interlaced RLE frame.
TEST(GifEncoder, GiflibDecodesLargeFrames) {
  for (TCompressionMethod method : {cmLZW, cmRLE})
    for (Content content : {Content::Flat, Content::Noise, Content::Natural})
      ExpectGiflibReadsBack(method, 8, content == Content::Natural, content, {1000, 1000});
  ExpectGiflibReadsBack(cmLZW, 2, false, Content::Noise, {1000, 1000});
  ExpectGiflibReadsBack(cmRLE, 1, true, Content::Natural, {1000, 1000});
}

TEST(GifEncoder, RunsOfEveryLengthSurviveTheRunCoder) {
  // Runs from 1 to 5000 pixels, alternating with runs of another value, at depths that keep
  // and that lift the early clear.
  for (int depth : {1, 3, 8}) {
    std::vector<uint8_t> px;
    std::mt19937 rng(depth);
    // Each step adds 1 to 97 to the run length n, so runs from 1 to just under 5000 appear. Each
    // run is followed by 1 to 3 pixels of a random value.
    for (int n = 1; n < 5000; n += 1 + static_cast<int>(rng() % 97)) {
      px.insert(px.end(), static_cast<size_t>(n), static_cast<uint8_t>(rng() % (1 << depth)));
      px.insert(px.end(), 1 + rng() % 3, static_cast<uint8_t>(rng() % (1 << depth)));
    }
    // Pads with zeros up to a multiple of 1000 so the pixels fill whole rows of the 1000-wide
    // frame; for example, 12345 pixels become 13000.
    px.resize((px.size() + 999) / 1000 * 1000, 0);
    TGIFImage image;
    image.CompressionMethod = cmRLE;
    AddIndexedFrame(image, 1000, static_cast<int>(px.size() / 1000), 1 << depth, px);
    EXPECT_TRUE(DecodeWithGiflib(Save(image)).frames.at(0).pixels == px) << depth;
  }
}

}  // namespace
