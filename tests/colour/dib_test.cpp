/*
 * Checks row padding and the DIB writer and reader built on TBitmap. A TDIBWriter is given a
 * target bitmap, a pixel format, a size and an optional palette. Pixel memory is allocated only
 * when the first row is requested. When the writer is destroyed, the picture lands in the bitmap,
 * which stays untouched if no row was ever asked for. A TDIBReader hands out a copy of a bitmap
 * converted to the requested format and leaves the bitmap as it was.
 */
#include "colour/dib.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/gif_exception.h"
#include "test_pictures.h"

namespace {

TEST(RowStride, PadsRowsToFourBytes) {
  struct Case {
    int pixels, bits, bytes;
  };
  // The last argument is the alignment in bits: 5 pixels of 24 bits take 15 bytes, padded to 16,
  // and 33 one-bit pixels take 5 bytes, padded to 8.
  for (const Case c : {Case{5, 8, 8}, Case{5, 24, 16}, Case{4, 24, 12}, Case{4, 8, 4},
                       Case{1, 1, 4}, Case{33, 1, 8}, Case{0, 24, 0}})
    EXPECT_EQ(RowStride(c.pixels, c.bits, 32), c.bytes) << c.pixels << " x " << c.bits;
}

// Reads a little-endian 32-bit field; the last byte is cast first so that shifting it by 24 cannot
// overflow int.
uint32_t U32(const uint8_t* at) { return at[0] | at[1] << 8 | at[2] << 16 | uint32_t(at[3]) << 24; }

TEST(DIBWriter, EightBitPictureGetsAFullColourTableAndIsBottomUp) {
  std::vector<Rgb> colors;
  for (uint8_t i = 0; i < 16; ++i) colors.push_back({uint8_t(i * 16), uint8_t(255 - i), 7});
  OwnedPalette palette(colors);
  TBitmap bitmap;
  {
    TDIBWriter writer(&bitmap, pf8bit, 5, 10, palette.handle);
    auto* top = static_cast<uint8_t*>(writer.RowAddress(0));
    auto* bottom = static_cast<uint8_t*>(writer.RowAddress(9));
    // Row 0 is the last row in memory, rows are 8 bytes apart.
    EXPECT_EQ(top - bottom, 9 * 8);
    EXPECT_EQ(writer.PixelSize(), 80);
    // 1064 = 40 header bytes + 256 colour entries x 4 bytes.
    ASSERT_EQ(writer.HeaderSize(), 1064);
    const uint8_t* header = writer.HeaderBlock();
    EXPECT_EQ(U32(header), 40u);
    EXPECT_EQ(U32(header + 8), 10u);   // positive height: bottom-up
    EXPECT_EQ(U32(header + 32), 256u);  // colours used
    EXPECT_EQ(U32(header + 36), 16u);   // colours important
    // Entry 3 holds colour {48, 252, 7}, stored blue, green, red, then a zero byte.
    const uint8_t* quad = header + 40 + 4 * 3;
    EXPECT_EQ((std::vector<int>{quad[0], quad[1], quad[2], quad[3]}),
              (std::vector<int>{7, 252, 48, 0}));
    for (int x = 0; x < 5; ++x) {
      top[x] = uint8_t(x);
      bottom[x] = uint8_t(15 - x);
    }
  }
  ASSERT_EQ(bitmap.PixelFormat(), pf8bit);
  EXPECT_EQ(bitmap.GetWidth(), 5);
  EXPECT_EQ(bitmap.GetHeight(), 10);
  EXPECT_EQ(bitmap.HandleType(), bmDIB);
  const std::vector<TPaletteEntry>& table = bitmap.ColorTable();
  ASSERT_EQ(table.size(), 256u);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(table[i], PaletteColor(colors[i][0], colors[i][1], colors[i][2])) << i;
  // The table is always 256 entries, and those past the palette are black.
  for (int i = 16; i < 256; ++i) EXPECT_EQ(table[i], PaletteColor(0, 0, 0)) << i;
  EXPECT_EQ(IndexAt(bitmap, 3, 0), 3);
  EXPECT_EQ(IndexAt(bitmap, 3, 9), 12);
  // Row 5 was never written and reads as index 0.
  EXPECT_EQ(IndexAt(bitmap, 3, 5), 0);
}

TEST(DIBWriter, TwentyFourBitPictureKeepsBlueGreenRed) {
  TBitmap bitmap;
  {
    TDIBWriter writer(&bitmap, pf24bit, 2, 3, nullptr);
    EXPECT_EQ(writer.PixelSize(), 0);  // nothing allocated before the first row
    auto* row = static_cast<uint8_t*>(writer.RowAddress(1));
    EXPECT_EQ(writer.HeaderSize(), 40);
    // Two 24-bit pixels take 6 bytes, padded to 8, times 3 rows gives 24.
    EXPECT_EQ(writer.PixelSize(), 3 * 8);
    const uint8_t pixel[] = {10, 20, 30};
    std::memcpy(row + 3, pixel, 3);
  }
  ASSERT_EQ(bitmap.PixelFormat(), pf24bit);
  // The bytes 10, 20, 30 at offset 3 are blue, green, red for x = 1, so the pixel reads back as
  // RGB(30, 20, 10).
  EXPECT_EQ(bitmap.Pixel(1, 1), RGB(30, 20, 10));
  EXPECT_EQ(bitmap.Pixel(0, 1), RGB(0, 0, 0));
}

TEST(DIBWriter, UnusedWriterLeavesTheBitmapAlone) {
  TBitmap bitmap(3, 3, pf24bit);
  bitmap.SetPixel(0, 0, RGB(1, 2, 3));
  { TDIBWriter writer(&bitmap, pf8bit, 7, 7, nullptr); }
  // The writer was destroyed without any row being requested, so format, size and pixels stay as
  // they were.
  EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
  EXPECT_EQ(bitmap.GetWidth(), 3);
  EXPECT_EQ(bitmap.Pixel(0, 0), RGB(1, 2, 3));
}

template <class Error>
void ExpectError(const std::function<void()>& action, const std::string& message) {
  try {
    action();
    ADD_FAILURE() << "no error, expected \"" << message << "\"";
  } catch (const Error& e) {
    // The message must match exactly; an exception of another type is not caught and fails the
    // test.
    EXPECT_EQ(e.Message(), message);
  }
}

TEST(DIBWriter, Errors) {
  TBitmap bitmap;
  // The format is checked before the size.
  ExpectError<GIFException>([&] { TDIBWriter(&bitmap, pf32bit, 0, 0, nullptr); },
                            "Unsupported PixelFormat");
  ExpectError<GIFException>([&] { TDIBWriter(&bitmap, pf4bit, 4, 4, nullptr); },
                            "Unsupported PixelFormat");
  // Zero or negative sizes in either dimension are refused when the writer is built.
  for (std::pair<int, int> size : {std::pair{0, 5}, {5, 0}, {-1, 5}, {5, -3}})
    ExpectError<GIFException>(
        [&] { TDIBWriter(&bitmap, pf8bit, size.first, size.second, nullptr); },
        "Invalid image dimensions");
  TDIBWriter writer(&bitmap, pf8bit, 4, 10, nullptr);
  // Valid rows are 0 to 9 for a height of 10.
  for (int row : {-1, 10})
    ExpectError<EInvalidGraphicOperation>([&] { writer.RowAddress(row); },
                                          "Scan line index out of range");
  // A picture too large for a BMP image is refused, not attempted.
  TDIBWriter huge(&bitmap, pf24bit, 100000, 100000, nullptr);
  // 100000 x 100000 x 3 bytes is about 3e10; RowAddress throws, and nothing is allocated.
  ExpectError<EOutOfMemory>([&] { huge.RowAddress(0); }, "Failed to allocate memory for GIF DIB");
  EXPECT_EQ(huge.PixelSize(), 0);
}

TEST(DIBReader, ReadsAConvertedCopyAndLeavesTheBitmapAlone) {
  TBitmap bitmap(3, 2, pf32bit);
  bitmap.SetPixel(2, 1, RGB(200, 100, 50));
  TDIBReader reader(&bitmap, pf24bit);
  EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
  EXPECT_EQ(bitmap.Pixel(2, 1), RGB(200, 100, 50));
  EXPECT_EQ(reader.Width(), 3);
  EXPECT_EQ(reader.Height(), 2);
  const auto* row = static_cast<const uint8_t*>(reader.RowAddress(1));
  // The 32-bit source is copied as 24-bit, so x = 2 starts at byte 6 in blue, green, red order.
  EXPECT_EQ((std::vector<int>{row[6], row[7], row[8]}), (std::vector<int>{50, 100, 200}));
  // Row 2 is past the last row of a 2-row picture; the reader throws EInvalidGraphic, a different
  // type from the writer's errors.
  EXPECT_THROW(reader.RowAddress(2), EInvalidGraphic);
}

}  // namespace
