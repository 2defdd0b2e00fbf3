// Rendering frames to bitmaps, masks, pixel access, the screen bitmap and
// drawing onto canvases.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/gif_exception.h"

namespace {

// A frame of the given indices with a local table of `colors` entries
// (entry i = (i, 2i, 3i)), optionally transparent with index `transparent`.
TGIFSubImage* AddFrame(TGIFImage& image, int width, int height, const std::vector<uint8_t>& pixels, int colors = 4,
                       int transparent = -1) {
  // Bounds are set before the memcpy so that Pixels has width*height bytes, and the caller's
  // pixels must not be longer than that. With colors = 4 the table is (0,0,0), (1,2,3), (2,4,6),
  // (3,6,9). The control extension is appended to the frame's blocks before its transparency is
  // set.
  auto* frame = new TGIFSubImage(&image);
  frame->SetFrameBounds(0, 0, width, height);
  if (!pixels.empty()) std::memcpy(frame->Pixels.get(), pixels.data(), pixels.size());
  for (int i = 0; i < colors; ++i) frame->LocalColorMap->AppendColor(RGB(i, 2 * i, 3 * i));
  if (transparent >= 0) {
    auto* control = new TGIFGraphicControlExtension(frame);
    frame->ExtensionBlocks->Append(control);
    control->SetTransparentFlag(true);
    control->SetTransparentIndex(transparent);
  }
  image.AddFrame(frame);
  return frame;
}

// Only meaningful for 8-bit bitmaps, where each pixel is one byte of the scan line.
std::vector<uint8_t> Row(TBitmap* bitmap, int y, int width) {
  auto* p = static_cast<const uint8_t*>(bitmap->ScanLine(y));
  return {p, p + width};
}

// Mask bits of a monochrome bitmap, one 0/1 per pixel.
std::vector<int> MaskBits(TBitmap* mask, int y) {
  std::vector<int> bits;
  auto* p = static_cast<const uint8_t*>(mask->ScanLine(y));
  // Eight pixels are packed per byte with the leftmost in the top bit. For example x = 9 reads
  // byte 1, bit 7 - 1 = 6.
  for (int x = 0; x < mask->Width(); ++x) bits.push_back((p[x >> 3] >> (7 - (x & 7))) & 1);
  return bits;
}

TEST(GifRender, PlainRenderingKeepsIndicesAndColors) {
  TGIFImage image;
  TGIFSubImage* frame = AddFrame(image, 3, 2, {0, 1, 2, 3, 2, 1});
  TBitmap* bitmap = frame->RenderedBitmap();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->PixelFormat(), pf8bit);
  EXPECT_EQ(Row(bitmap, 0, 3), (std::vector<uint8_t>{0, 1, 2}));
  EXPECT_EQ(Row(bitmap, 1, 3), (std::vector<uint8_t>{3, 2, 1}));
  ASSERT_GE(bitmap->ColorTable().size(), 4u);
  // Entry 3 is (3, 6, 9) by AddFrame's (i, 2i, 3i) rule, with the reserved byte 0.
  EXPECT_EQ(bitmap->ColorTable()[3], (TPaletteEntry{3, 6, 9, 0}));
  // A second call returns the same pointer instead of rendering again.
  EXPECT_EQ(frame->RenderedBitmap(), bitmap) << "cached";
  EXPECT_FALSE(frame->HasTransparencyMask()) << "no control extension, no mask";
}

TEST(GifRender, MasksOnlyWhereTheTransparentIndexOccurs) {
  struct Case {
    int width;
    std::vector<uint8_t> pixels;
    int transparent;
    std::vector<int> bits;  // first row; empty: no mask
  };
  // Width 17 spans three mask bytes, so pixel 16 lands in the top bit of the third byte. In the
  // last case index 3 never occurs, so no mask is made even though the frame has a transparent
  // index.
  const Case cases[] = {
      {1, {2}, 2, {1}},
      {17, {2, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 2}, 2,
       {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}},
      {4, {0, 1, 0, 1}, 3, {}},
  };
  for (const Case& c : cases) {
    for (bool dithered : {false, true}) {
      SCOPED_TRACE(std::to_string(c.width) + (dithered ? " dithered" : " plain"));
      TGIFImage image;
      // The second pass clears paintDitherOnPalette from PaintOptions, which this test treats as
      // the dithered path.
      if (dithered) image.PaintOptions &= static_cast<TPaintOptions>(~PaintFlag(paintDitherOnPalette));
      TGIFSubImage* frame = AddFrame(image, c.width, 1, c.pixels, 4, c.transparent);
      ASSERT_NE(frame->RenderedBitmap(), nullptr);
      EXPECT_EQ(frame->HasTransparencyMask(), !c.bits.empty());
      // Both with and without a mask, rendering leaves MaskPending false.
      EXPECT_FALSE(frame->MaskPending) << "a rendering that found nothing is not retried";
      if (!c.bits.empty()) {
        EXPECT_EQ(MaskBits(frame->MaskBitmap.get(), 0), c.bits);
      }
    }
  }
}

// Every colour has components that are multiples of 51. Red gives 5*36 = 180, (0, 51, 102) gives 0
// + 6 + 2 = 8, and white gives 180 + 30 + 5 = 215.
TEST(GifRender, DitheredRenderingUsesTheWebPalette) {
  TGIFImage image;
  image.PaintOptions &= static_cast<TPaintOptions>(~PaintFlag(paintDitherOnPalette));
  auto* frame = new TGIFSubImage(&image);
  frame->SetFrameBounds(0, 0, 3, 1);
  frame->LocalColorMap->AppendColor(RGB(255, 0, 0));
  frame->LocalColorMap->AppendColor(RGB(0, 51, 102));
  frame->LocalColorMap->AppendColor(RGB(255, 255, 255));
  frame->Pixels[0] = 0;
  frame->Pixels[1] = 1;
  frame->Pixels[2] = 2;
  image.AddFrame(frame);
  TBitmap* bitmap = frame->RenderedBitmap();
  ASSERT_NE(bitmap, nullptr);
  // Web-safe colours map to their own entries: r*36 + g*6 + b.
  EXPECT_EQ(Row(bitmap, 0, 3), (std::vector<uint8_t>{5 * 36, 1 * 6 + 2, 215}));
}

// A zero-height frame renders to no cached bitmap, yet RenderPlain still returns a 5 x 0 bitmap
// that carries the frame's palette.
TEST(GifRender, EmptyFrames) {
  TGIFImage image;
  auto* frame = new TGIFSubImage(&image);
  frame->SetFrameBounds(0, 0, 5, 0);
  frame->LocalColorMap->AppendColor(RGB(9, 9, 9));
  image.AddFrame(frame);
  EXPECT_EQ(frame->RenderedBitmap(), nullptr);
  std::unique_ptr<TBitmap> plain = frame->RenderPlain();
  EXPECT_EQ(plain->Width(), 5);
  EXPECT_EQ(plain->Height(), 0);
  ASSERT_FALSE(plain->ColorTable().empty());
  const TPaletteEntry first = plain->ColorTable()[0];
  EXPECT_EQ(RGB(first.peRed, first.peGreen, first.peBlue), RGB(9, 9, 9));

  // An image with no frames has no screen bitmap, and Draw onto a canvas returns without throwing.
  TGIFImage none;
  EXPECT_EQ(none.ScreenBitmap(), nullptr);
  TBitmap target(4, 4, pf24bit);
  none.Draw(target.Canvas(), TRect{0, 0, 4, 4});  // nothing to draw, no error
}

TEST(GifRender, PixelAccessChecksCoordinates) {
  TGIFImage image;
  TGIFSubImage* frame = AddFrame(image, 3, 2, {0, 1, 2, 3, 2, 1});
  // Row 1 is {3, 2, 1}, so x = 2 gives 1 and IndexRow(1)[0] gives 3.
  EXPECT_EQ(frame->IndexAt(2, 1), 1);
  EXPECT_EQ(frame->IndexRow(1)[0], 3);
  // Unary + turns each captureless lambda into a plain function pointer, so the initializer list
  // has one element type. The four accesses cross each edge: x -1 and 3 against width 3, row 2 and
  // -1 against height 2.
  for (auto access : {+[](TGIFSubImage* f) { f->IndexAt(-1, 0); }, +[](TGIFSubImage* f) { f->IndexAt(3, 0); },
                      +[](TGIFSubImage* f) { f->IndexRow(2); }, +[](TGIFSubImage* f) { f->IndexRow(-1); }}) {
    try {
      access(frame);
      ADD_FAILURE() << "no error";
    } catch (const GIFException& e) {
      EXPECT_STREQ(e.what(), "Invalid pixel coordinates");
    }
  }
}

TEST(GifRender, SetFrameBoundsGrowsTheScreen) {
  struct Case {
    int screenWidth;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {20, {"Image width too small for contained frames", "Image exceeds Logical Screen size"}},
      {0, {}},
  };
  for (const Case& c : cases) {
    TGIFImage image;
    std::vector<std::string> warnings;
    // A 20-wide frame first makes the screen 20 wide. A frame at left 10 with width 30 then
    // reaches 40 and raises both warnings in that order. With no earlier frame the screen grows
    // without a warning.
    if (c.screenWidth > 0) {
      AddFrame(image, c.screenWidth, 5, std::vector<uint8_t>(c.screenWidth * 5));
    }
    // The handler is installed after AddFrame, so only warnings from SetFrameBounds are recorded.
    image.WarningHandler = [&](TObject*, int, const std::string& m) { warnings.push_back(m); };
    auto* frame = new TGIFSubImage(&image);
    frame->SetFrameBounds(10, 0, 30, 5);
    EXPECT_EQ(warnings, c.warnings);
    EXPECT_EQ(image.GetWidth(), 40);
    // This frame was never passed to AddFrame, so the test frees it.
    delete frame;
  }

  // Moving keeps the pixels; resizing gives a new zeroed buffer.
  TGIFImage image;
  TGIFSubImage* frame = AddFrame(image, 2, 1, {7, 8});
  // Same 2 x 1 size at a new position keeps the buffer, so index 8 survives. Widening to 3
  // replaces the buffer with zeros.
  frame->SetFrameBounds(3, 0, 2, 1);
  EXPECT_EQ(frame->Pixels[1], 8);
  frame->SetFrameBounds(3, 0, 3, 1);
  EXPECT_EQ(frame->Pixels[1], 0);
}

TEST(GifRender, BoundsBeyondTheGifLimitAreRefusedNotWrapped) {
  struct Case {
    int left, top, width, height;
    bool accepted;
  };
  // Both left + width and top + height must stay within 65535. For example, 65534 + 1 passes,
  // while 65000 + 1000 and 65535 + 1 are refused, and so is a negative left.
  const Case cases[] = {
      {0, 0, 65535, 1, true},  {65534, 0, 1, 1, true},  {0, 0, 65536, 1, false}, {0, 0, 70000, 1, false},
      {0, 0, 1, 70000, false}, {-1, 0, 1, 1, false},   {65000, 0, 1000, 1, false}, {0, 65535, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.top) + " " + std::to_string(c.width) + "x" +
                 std::to_string(c.height));
    TGIFImage image;
    auto* frame = new TGIFSubImage(&image);
    image.AddFrame(frame);
    if (c.accepted) {
      frame->SetFrameBounds(c.left, c.top, c.width, c.height);
      EXPECT_EQ(frame->ImageWidth(), c.width);
      EXPECT_EQ(image.GetWidth(), c.left + c.width);
    } else {
      try {
        frame->SetFrameBounds(c.left, c.top, c.width, c.height);
        ADD_FAILURE() << "accepted";
      } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Image dimensions above the GIF limit of 65535 pixels");
      }
      // A refused call leaves the frame at its earlier zero size.
      EXPECT_EQ(frame->ImageWidth(), 0);
    }
  }
  // A picture wider than GIF allows, as an import brings it.
  TBitmap wide(70000, 1, pf8bit);
  TGIFImage image;
  EXPECT_THROW(image.AddFrame(&wide), GIFException);
  EXPECT_EQ(image.Frames->ItemCount(), 0);
  EXPECT_THROW(image.SetWidth(65536), GIFException);
}

TEST(GifRender, SingleFrameScreenBitmapSharesTheFrameBitmap) {
  TGIFImage image;
  TGIFSubImage* frame = AddFrame(image, 3, 2, {0, 1, 2, 3, 2, 1});
  TBitmap* screen = image.ScreenBitmap();
  ASSERT_NE(screen, nullptr);
  // With one frame covering the whole screen, the screen bitmap uses the frame's rendered pixels
  // instead of its own copy.
  EXPECT_TRUE(screen->SharesPixelsWith(*frame->RenderedBitmap()));
  EXPECT_EQ(Row(screen, 1, 3), (std::vector<uint8_t>{3, 2, 1}));
  TBitmap copy;
  copy.Assign(&image);
  EXPECT_EQ(Row(&copy, 0, 3), (std::vector<uint8_t>{0, 1, 2}));
}

TEST(GifRender, ScreenBitmapPlacesAFrameSmallerThanTheScreen) {
  TGIFImage image;
  TGIFSubImage* frame = AddFrame(image, 2, 2, {1, 1, 1, 1});
  frame->SetFrameBounds(1, 1, 2, 2);
  // Moving kept the 2 x 2 buffer, so filling it with index 3 afterwards is what ends up rendered
  // at (1,1) to (2,2) of the 4 x 4 screen.
  std::memset(frame->Pixels.get(), 3, 4);
  image.SetWidth(4);
  image.SetHeight(4);
  TBitmap* screen = image.ScreenBitmap();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->Width(), 4);
  EXPECT_EQ(screen->Pixel(1, 1), RGB(3, 6, 9));
  EXPECT_EQ(screen->Pixel(2, 2), RGB(3, 6, 9));
}

TEST(GifRender, TransparentDrawingKeepsTheBackground) {
  // Neither black nor white is in the table, so colours that went through
  // the frame's palette on the way would snap.
  for (int scale : {1, 2, 3}) {
    SCOPED_TRACE(scale);
    TGIFImage image;
    // colors = 0 leaves the table empty, so the appended colours become 0 red, 1 blue and 2 green,
    // and index 2 is transparent. Pixels {1, 2, 0} therefore draw blue, background, red, and each
    // column is stretched into a scale-by-scale block.
    TGIFSubImage* frame = AddFrame(image, 3, 1, {1, 2, 0}, 0, 2);
    for (TColor color : {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0)}) frame->LocalColorMap->AppendColor(color);
    TBitmap target(3 * scale, scale, pf24bit);
    target.Canvas()->Brush.Color = RGB(200, 100, 50);
    target.Canvas()->FillRect(TRect{0, 0, 3 * scale, scale});
    frame->DrawFrame(target.Canvas(), TRect{0, 0, 3 * scale, scale}, true, false);
    for (int y = 0; y < scale; ++y)
      for (int i = 0; i < scale; ++i) {
        EXPECT_EQ(target.Pixel(i, y), RGB(0, 0, 255));
        EXPECT_EQ(target.Pixel(scale + i, y), RGB(200, 100, 50));
        EXPECT_EQ(target.Pixel(2 * scale + i, y), RGB(255, 0, 0));
      }
  }
}

TEST(GifRender, ReportsRenderingProgressEvery32Rows) {
  TGIFImage image;
  TGIFSubImage* frame = AddFrame(image, 2, 100, std::vector<uint8_t>(200));
  std::vector<std::pair<TProgressStage, int>> seen;
  image.OnProgress = [&](TObject* sender, TProgressStage stage, uint8_t percent, bool, const TRect&,
                         const std::string& message) {
    EXPECT_EQ(sender, frame);
    EXPECT_EQ(message, "Rendering...");
    seen.push_back({stage, percent});
  };
  frame->RenderedBitmap();
  // The frame is 100 rows high, so each running report's percent equals the row it was taken at:
  // rows 0, 32, 64 and 96, then 100 at the end.
  const std::vector<std::pair<TProgressStage, int>> expected = {
      {psStarting, 0}, {psRunning, 0}, {psRunning, 32}, {psRunning, 64}, {psRunning, 96}, {psEnding, 100}};
  EXPECT_EQ(seen, expected);
}

}  // namespace
