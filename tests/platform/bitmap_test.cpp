/*
 * Tests TBitmap on its own: defaults, row layout and bounds checks, sharing of pixels between
 * assigned bitmaps and with frozen images, resizing, conversion between pixel formats, palettes,
 * monochrome and handle-type switches, and refusal of oversized sizes. Each test builds its own
 * bitmaps and checks them through Pixel and ScanLine reads. No state is shared, so the tests can
 * run in any order.
 */
#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "platform/canvas.h"
#include "platform/exceptions.h"

namespace {

// A default bitmap has no pixels and the device format. Picking an explicit pixel format turns the
// handle type from DDB into DIB.
TEST(Bitmap, NewBitmapIsEmptyDeviceDependent) {
  TBitmap bitmap;
  EXPECT_TRUE(bitmap.Empty());
  EXPECT_EQ(bitmap.PixelFormat(), pfDevice);
  EXPECT_EQ(bitmap.HandleType(), bmDDB);
  bitmap.SetPixelFormat(pf24bit);
  EXPECT_EQ(bitmap.HandleType(), bmDIB);
}

TEST(Bitmap, RowsArePaddedAndTopDown) {
  struct Case {
    TPixelFormat format;
    int width;
    ptrdiff_t row_bytes;
  };
  // Each row size is the row's bits rounded up to whole bytes and then to a multiple of 4. For
  // example, 33 one-bit pixels take 5 bytes and pad to 8; five 24-bit pixels take 15 bytes and pad
  // to 16; three 32-bit pixels take exactly 12. A positive gap between ScanLine(1) and ScanLine(0)
  // means row 1 follows row 0 in memory.
  for (const Case& c : {Case{pf1bit, 33, 8}, Case{pf4bit, 9, 8}, Case{pf8bit, 5, 8},
                        Case{pf15bit, 3, 8}, Case{pf24bit, 5, 16}, Case{pf32bit, 3, 12}}) {
    TBitmap bitmap(c.width, 2, c.format);
    EXPECT_EQ(bitmap.RowBytes(), c.row_bytes) << c.format;
    EXPECT_EQ(static_cast<uint8_t*>(bitmap.ScanLine(1)) - static_cast<uint8_t*>(bitmap.ScanLine(0)),
              c.row_bytes);
  }
  TBitmap bitmap(2, 2, pf24bit);
  // A 24-bit row stores blue, green, red, so byte 2 is the red channel of pixel 0.
  static_cast<uint8_t*>(bitmap.ScanLine(0))[2] = 0xFF;  // top-left red
  EXPECT_EQ(bitmap.Pixel(0, 0), clRed);
  // With height 2 only rows 0 and 1 exist. Index 2 must throw EInvalidGraphic with this exact
  // message instead of returning a pointer.
  try {
    bitmap.ScanLine(2);
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "Scan line index out of range");
  }
}

TEST(Bitmap, AssignSharesUntilEitherSideWrites) {
  TBitmap a(4, 4, pf24bit);
  a.SetPixel(1, 1, clRed);
  TBitmap b;
  b.Assign(&a);
  EXPECT_TRUE(b.SharesPixelsWith(a));
  // Taking a writable scan line is what ends the sharing. The zeroed byte (pixel 1 × 3 + 2) lands
  // only in b's own copy.
  static_cast<uint8_t*>(b.ScanLine(1))[5] = 0;  // red of pixel 1, through b
  EXPECT_FALSE(b.SharesPixelsWith(a));
  EXPECT_EQ(a.Pixel(1, 1), clRed);
  EXPECT_NE(b.Pixel(1, 1), clRed);

  TBitmap c;
  c.Assign(&a);
  // Drawing through a's canvas also detaches a from c, so c keeps the old red.
  a.Canvas()->Brush.Color = clBlue;
  a.Canvas()->FillRect(Rect(0, 0, 4, 4));  // write through a's canvas
  EXPECT_EQ(c.Pixel(1, 1), clRed);
  EXPECT_EQ(a.Pixel(1, 1), clBlue);

  c.Assign(nullptr);
  EXPECT_TRUE(c.Empty());
}

// A frozen image (a decoded video frame) is shared without copying and is
// copied before any change, even when the bitmap is its only holder.
TEST(Bitmap, SharedFrozenImagesAreCopiedBeforeAnyChange) {
  // The deleter records bits[0] when the image is freed. Seeing 7 there rather than the white
  // written later proves the write went to a copy.
  int released_with = -1;  // first byte of the frozen image when it is let go
  std::shared_ptr<platform_detail::BitmapImage> image(new platform_detail::BitmapImage,
                                                      [&](platform_detail::BitmapImage* done) {
                                                        released_with = done->bits[0];
                                                        delete done;
                                                      });
  image->width = 2;
  image->height = 2;
  image->format = pf24bit;
  image->handle_type = bmDIB;
  image->Allocate();
  image->bits[0] = 7;
  TBitmap b;
  // Share refuses an image that is not marked frozen.
  EXPECT_THROW(platform_detail::BitmapAccess::Share(b, image), EInvalidGraphicOperation);

  image->frozen = true;
  platform_detail::BitmapAccess::Share(b, image);
  EXPECT_EQ(b.Width(), 2);
  EXPECT_EQ(b.PixelFormat(), pf24bit);
  // The const ScanLine points straight into the image's buffer, so sharing copied nothing.
  EXPECT_EQ(std::as_const(b).ScanLine(0), image->bits.data());
  image.reset();  // b is now the only holder
  // Even as the sole holder, b copies before writing. Dropping its reference then frees the
  // original with its first byte unchanged.
  b.SetPixel(0, 0, clWhite);
  EXPECT_EQ(released_with, 7);  // copied, not written
  EXPECT_EQ(b.Pixel(0, 0), clWhite);
}

TEST(Bitmap, ResizingKeepsWhatFitsAndZeroesTheRest) {
  TBitmap bitmap(3, 2, pf1bit);
  bitmap.SetPixel(2, 1, clWhite);
  // Widening keeps existing pixels, and the new columns read as zero (black). Shrinking to 2x1 and
  // growing back discards (2,1), so it returns zeroed.
  bitmap.SetWidth(12);
  EXPECT_EQ(bitmap.Pixel(2, 1), clWhite);
  EXPECT_EQ(bitmap.Pixel(3, 1), clBlack);
  bitmap.SetSize(2, 1);
  bitmap.SetSize(3, 2);
  EXPECT_EQ(bitmap.Pixel(2, 1), clBlack);
}

TEST(Bitmap, PixelFormatConversions) {
  const TColor colors[] = {clRed, clLime, clBlue, clWhite, clBlack, clYellow};
  TBitmap source(6, 1, pf24bit);
  for (int x = 0; x < 6; ++x) source.SetPixel(x, 0, colors[x]);
  // Each target keeps these colours exactly (they are in the default tables).
  for (TPixelFormat f : {pf4bit, pf8bit, pf15bit, pf16bit, pf32bit, pfDevice, pf24bit}) {
    TBitmap bitmap;
    bitmap.Assign(&source);
    bitmap.SetPixelFormat(f);
    EXPECT_EQ(bitmap.PixelFormat(), f);
    bitmap.SetPixelFormat(pf24bit);
    for (int x = 0; x < 6; ++x) EXPECT_EQ(bitmap.Pixel(x, 0), colors[x]) << f << " x=" << x;
  }
  // To 1 bit: nearest of black and white.
  TBitmap mono;
  mono.Assign(&source);
  mono.SetPixelFormat(pf1bit);
  EXPECT_EQ(mono.Pixel(3, 0), clWhite);
  EXPECT_EQ(mono.Pixel(4, 0), clBlack);
  // Indexed to indexed keeps indices; colours travel with them.
  TBitmap indexed(2, 1, pf8bit);
  // Entries are red, green, blue, flags. Index 2 still reads RGB(70, 80, 90) at 4 bits, and the
  // three-entry table is kept, not padded.
  indexed.SetColorTable({{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}});
  static_cast<uint8_t*>(indexed.ScanLine(0))[0] = 2;
  indexed.SetPixelFormat(pf4bit);
  EXPECT_EQ(indexed.ColorTable().size(), 3u);
  EXPECT_EQ(indexed.Pixel(0, 0), RGB(70, 80, 90));
  // 5-bit channels expand by repeating their top bits.
  TBitmap five(1, 1, pf24bit);
  five.SetPixel(0, 0, RGB(255, 255, 255));
  // 255 keeps 31 in five bits, and expanding gives 31 << 3 | 31 >> 2 = 255 again.
  five.SetPixelFormat(pf15bit);
  EXPECT_EQ(five.Pixel(0, 0), clWhite);
}

TEST(Bitmap, PaletteFollowsColourTableAndIsOwnedByTheBitmap) {
  TBitmap bitmap(1, 1, pf8bit);
  bitmap.SetColorTable({{1, 2, 3, 0}, {4, 5, 6, 0}});
  // The palette gets one entry per colour-table entry. A null buffer makes GetPaletteEntries
  // return that count, 2.
  HPALETTE palette = bitmap.GetPalette();
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 2u);
  HPALETTE mine = CreatePaletteFromEntries({{9, 9, 9, 0}});
  bitmap.SetPalette(mine);  // copies; mine stays the caller's
  EXPECT_EQ(bitmap.ColorTable().size(), 1u);
  EXPECT_TRUE(DeleteObject(mine));
  // ReleasePalette hands the palette to the caller, who must delete it.
  HPALETTE released = bitmap.ReleasePalette();
  EXPECT_TRUE(DeleteObject(released));
}

TEST(Bitmap, MonochromeAndHandleType) {
  TBitmap bitmap(2, 1, pf24bit);
  bitmap.SetPixel(0, 0, clWhite);
  // The switch to 1 bit keeps white and turns the second, untouched black pixel black.
  bitmap.SetMonochrome(true);
  EXPECT_TRUE(bitmap.Monochrome());
  EXPECT_EQ(bitmap.PixelFormat(), pf1bit);
  EXPECT_EQ(bitmap.Pixel(0, 0), clWhite);
  EXPECT_EQ(bitmap.Pixel(1, 0), clBlack);
  TBitmap dib(1, 1, pf8bit);
  // A DDB reports the device format. Returning to DIB from there gives pf32bit, not the earlier
  // pf8bit.
  dib.SetHandleType(bmDDB);
  EXPECT_EQ(dib.PixelFormat(), pfDevice);
  dib.SetHandleType(bmDIB);
  EXPECT_EQ(dib.PixelFormat(), pf32bit);
}

TEST(Bitmap, AbsurdSizesAreRefusedBeforeAllocating) {
  TBitmap bitmap;
  // 100000 × 100000 is 10^10 pixels. The size must be refused with EOutOfResources before anything
  // is allocated, leaving the bitmap empty.
  EXPECT_THROW(bitmap.SetSize(100000, 100000), EOutOfResources);
  EXPECT_TRUE(bitmap.Empty());
}

}  // namespace
