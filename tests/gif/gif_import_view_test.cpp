// Frame import over views: true-colour bitmaps reduced straight into the
// frame's rows give the frame the bitmap road gives (that road still serves
// 32-bit sources), and indexed views import with their palette and stride.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "colour/reduce_colors.h"
#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "platform/gif_exception.h"

namespace {

struct FrameData {
  std::vector<uint8_t> pixels;
  std::vector<TColor> table;
  std::vector<std::pair<TProgressStage, int>> progress;
  std::string error;
};

std::vector<TColor> Colors(TGIFColorMap* map) {
  std::vector<TColor> out;
  for (int i = 0; i < map->EntryCount; ++i) out.push_back(map->ColorAt(i));
  return out;
}

// A picture with gradients, noise-like texture and flat runs, of an odd width
// so that 24-bit rows carry padding.
void Paint(TBitmap& bitmap) {
  const int width = bitmap.Width(), height = bitmap.Height();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int texture = (x * 7919 + y * 104729) % 61;
      bitmap.SetPixel(x, y, x < 5 ? RGB(30, 160, 90) : RGB(x * 255 / width, (y * 255 / height + texture) % 256, 128 + texture));
    }
}

FrameData ImportWith(TBitmap& bitmap, TReductionMethod method, TDitherMethod dither, int bits) {
  TGIFImage image;
  image.ReductionMethod = method;
  image.DitherMethod = dither;
  image.QuantizeBits = bits;
  FrameData out;
  image.OnProgress = [&](TObject*, TProgressStage stage, uint8_t percent, bool, const TRect&,
                         const std::string& message) {
    if (message == "Converting...") out.progress.push_back({stage, percent});
  };
  try {
    TGIFSubImage* frame = image.Frames->Frame(image.AddFrame(&bitmap));
    out.pixels.assign(frame->Pixels.get(), frame->Pixels.get() + frame->PixelsSize);
    out.table = Colors(frame->LocalColorMap.get());
  } catch (const std::exception& e) {
    out.error = e.what();
  }
  return out;
}

TEST(GifImportView, TrueColorReductionMatchesTheBitmapRoad) {
  struct Case {
    TReductionMethod method;
    TDitherMethod dither;
    int bits;
  };
  const Case cases[] = {
      {crWebSafe216, dtNearest, 8},         {crWebSafe216, dtFloydSteinberg, 8}, {crOptimized, dtNearest, 8},
      {crOptimized, dtFloydSteinberg, 8},   {crOptimized, dtStucki, 4},          {crOptimized, dtSierra, 1},
      {crOptimizedWithSystem, dtBurkes, 8}, {crGray256, dtJarvisJudiceNinke, 8}, {crBlackWhite, dtStevensonArce, 8},
      {crSystem20, dtFloydSteinberg, 8},    {crSystemHalftone, dtNearest, 8},    {crSystemGray4, dtBurkes, 8},
      {crOptimized, dtNearest, 9},  // refused: "Color bits must be 1 to 8", before any progress
  };
  TBitmap trueColor(37, 70, pf24bit);
  TBitmap padded(37, 70, pf32bit);  // another format: still the bitmap road
  Paint(trueColor);
  Paint(padded);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "method " << int(c.method) << " dither " << int(c.dither) << " bits "
                                      << c.bits);
    const FrameData viaView = ImportWith(trueColor, c.method, c.dither, c.bits);
    const FrameData viaBitmap = ImportWith(padded, c.method, c.dither, c.bits);
    EXPECT_EQ(viaView.error, viaBitmap.error);
    EXPECT_EQ(viaView.pixels, viaBitmap.pixels);
    EXPECT_EQ(viaView.table, viaBitmap.table);
    EXPECT_EQ(viaView.progress, viaBitmap.progress);
    if (!viaView.error.empty()) continue;

    // Both are the reduced bitmap's indices and its full colour table.
    const std::unique_ptr<TBitmap> reduced = ReduceBitmapColors(&trueColor, c.method, c.dither, c.bits, nullptr);
    std::vector<uint8_t> rows;
    for (int y = 0; y < reduced->Height(); ++y) {
      const auto* row = static_cast<const uint8_t*>(reduced->ScanLine(y));
      rows.insert(rows.end(), row, row + reduced->Width());
    }
    EXPECT_EQ(viaView.pixels, rows);
    ASSERT_EQ(viaView.table.size(), reduced->ColorTable().size());
    for (size_t i = 0; i < viaView.table.size(); ++i) {
      const TPaletteEntry& e = reduced->ColorTable()[i];
      EXPECT_EQ(viaView.table[i], RGB(e.peRed, e.peGreen, e.peBlue)) << "entry " << i;
    }
  }
}

TEST(GifImportView, IndexedViewBringsItsPaletteAndHonoursStride) {
  // 6 x 4 indices in rows of 9 bytes; the sub-view at (2, 1) of 3 x 2.
  std::vector<uint8_t> rows(9 * 4, 0xEE);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) rows[size_t(y) * 9 + x] = uint8_t((x + y) % 3);
  const uint32_t palette[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  const TPixelView whole{TPixelLayout::Indexed8, 6, 4, 9, rows.data(), palette, 3};

  TGIFImage image;
  std::vector<std::pair<TProgressStage, int>> progress;
  image.OnProgress = [&](TObject*, TProgressStage stage, uint8_t percent, bool, const TRect&,
                         const std::string&) { progress.push_back({stage, percent}); };
  TGIFSubImage frame(&image);
  ASSERT_TRUE(frame.ImportIndexedView(whole.SubView(2, 1, 3, 2)));
  EXPECT_EQ(frame.ImageWidth(), 3);
  EXPECT_EQ(frame.ImageHeight(), 2);
  EXPECT_EQ(std::vector<uint8_t>(frame.Pixels.get(), frame.Pixels.get() + frame.PixelsSize),
            (std::vector<uint8_t>{0, 1, 2, 1, 2, 0}));
  EXPECT_EQ(Colors(frame.LocalColorMap.get()), (std::vector<TColor>{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)}));
  EXPECT_EQ(progress, (std::vector<std::pair<TProgressStage, int>>{{psStarting, 0}, {psRunning, 0}, {psEnding, 100}}));

  // Without a palette the table is empty; a view of another layout is refused
  // and leaves the frame as it was.
  TGIFSubImage bare(nullptr);
  ASSERT_TRUE(bare.ImportIndexedView(TPixelView{TPixelLayout::Indexed8, 6, 4, 9, rows.data()}));
  EXPECT_EQ(bare.PixelsSize, 24);
  EXPECT_EQ(bare.IndexAt(5, 3), (5 + 3) % 3);
  EXPECT_EQ(bare.LocalColorMap->EntryCount, 0);
  EXPECT_FALSE(bare.ImportIndexedView(TPixelView{TPixelLayout::Bgr24, 2, 4, 9, rows.data()}));
  EXPECT_EQ(bare.ImageWidth(), 6);
}

}  // namespace
