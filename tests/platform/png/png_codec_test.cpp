/*
 * Tests the PNG encoder and decoder, both directly and through the picture classes. Pixels leave
 * as 24-bit, 32-bit, grey and indexed views and must come back as 24-bit bitmaps with the same
 * colours. Fixture files cover palettes, transparency, 16-bit channels and interlacing. Damaged
 * input must raise an error and leave the target bitmap as it was. Colours are compared as blue,
 * green, red triples read from 24-bit rows.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/picture.h"
#include "platform/png/png_codec.h"
#include "platform/png/png_image.h"
#include "platform/stream.h"

namespace {

// The fixture directory lies under the VAGLO_TEST_DATA path.
const std::string kData = std::string(VAGLO_TEST_DATA) + "/png/";

// Blue, green, red of pixel (x, y) of a 24-bit bitmap.
std::vector<int> Bgr(const TBitmap& bitmap, int x, int y) {
  // Assumes 24-bit rows: three bytes a pixel, blue first.
  const auto* p = static_cast<const uint8_t*>(bitmap.ScanLine(y)) + 3 * x;
  return {p[0], p[1], p[2]};
}

// Makes `b` a 7x3 picture (odd width: its rows carry padding) with distinct
// pixels.
void Pattern24(TBitmap& b) {
  b.SetPixelFormat(pf24bit);
  b.SetSize(7, 3);
  for (int y = 0; y < 3; ++y) {
    auto* row = static_cast<uint8_t*>(b.ScanLine(y));
    for (int x = 0; x < 7; ++x) {
      // Blue = 30x, green = 80y, red = 255 - x - y; for example, pixel (6, 2) is (180, 160, 247).
      row[3 * x] = uint8_t(x * 30), row[3 * x + 1] = uint8_t(y * 80), row[3 * x + 2] = uint8_t(255 - x - y);
    }
  }
}

TEST(PngCodecTest, EveryViewLayoutComesBackExactly) {
  TBitmap colour;
  Pattern24(colour);
  TBitmap wide;
  wide.Assign(&colour);
  // A 32-bit copy of the same pixels, so both layouts expect the same colours.
  wide.SetPixelFormat(pf32bit);

  // Grey and indexed pictures over plain memory; the expected colour of each
  // pixel is spelled out as blue, green, red.
  const uint8_t grey[2 * 3] = {0, 40, 80, 120, 200, 255};
  // Entries are packed as 0xRRGGBB: 0x00FF80 comes out as blue 128, green 255, red 0, and 0x102030
  // as 48, 32, 16.
  const uint32_t palette[3] = {0xFF0000, 0x00FF80, 0x102030};
  const uint8_t indices[2 * 3] = {0, 1, 2, 2, 1, 0};
  struct Case {
    const char* name;
    TPixelView view;
    std::vector<std::vector<int>> expected;  // per pixel, rows top to bottom
  };
  std::vector<std::vector<int>> colour_pixels;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) colour_pixels.push_back(Bgr(colour, x, y));
  const Case cases[] = {
      {"Bgr24", colour.View(), colour_pixels},
      {"Bgrx32", wide.View(), colour_pixels},
      {"Gray8", TPixelView{TPixelLayout::Gray8, 3, 2, 3, grey},
       {{0, 0, 0}, {40, 40, 40}, {80, 80, 80}, {120, 120, 120}, {200, 200, 200}, {255, 255, 255}}},
      {"Indexed8", TPixelView{TPixelLayout::Indexed8, 3, 2, 3, indices, palette, 3},
       {{0, 0, 255}, {128, 255, 0}, {48, 32, 16}, {48, 32, 16}, {128, 255, 0}, {0, 0, 255}}},
  };
  // Each view is encoded, then decoded into a fresh bitmap that must be 24-bit whatever the source
  // layout.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = EncodePng(c.view);
    TBitmap decoded;
    DecodePng(bytes.data(), bytes.size(), decoded);
    ASSERT_EQ(decoded.Width(), c.view.width);
    ASSERT_EQ(decoded.Height(), c.view.height);
    EXPECT_EQ(decoded.PixelFormat(), pf24bit);
    for (int y = 0; y < c.view.height; ++y)
      for (int x = 0; x < c.view.width; ++x)
        EXPECT_EQ(Bgr(decoded, x, y), c.expected[size_t(y * c.view.width + x)]) << x << "," << y;
  }
}

// Files written by another encoder: a packed palette with a transparent
// entry, and 16-bit RGBA interlaced. Transparent pixels come out white.
TEST(PngCodecTest, ReadsPalettesTransparencySixteenBitsAndInterlace) {
  TBitmap palette;
  ReadPngFile(kData + "palette_trns.png", palette);
  ASSERT_EQ(palette.Width(), 4);
  ASSERT_EQ(palette.Height(), 2);
  // Colours are written as blue, green, red, so blue is {255, 0, 0}.
  const std::vector<int> white{255, 255, 255}, green{0, 255, 0}, blue{255, 0, 0}, grey{128, 128, 128};
  EXPECT_EQ(Bgr(palette, 0, 0), white);
  EXPECT_EQ(Bgr(palette, 1, 0), green);
  EXPECT_EQ(Bgr(palette, 2, 0), blue);
  EXPECT_EQ(Bgr(palette, 3, 0), grey);
  EXPECT_EQ(Bgr(palette, 3, 1), white);

  TBitmap deep;
  ReadPngFile(kData + "rgba16_adam7.png", deep);
  ASSERT_EQ(deep.Width(), 5);
  ASSERT_EQ(deep.Height(), 3);
  // Pixels on the diagonal expect white, the rest a colour from x and y: (1, 0) expects blue 21,
  // green 34 and red 34.
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      // The colour the fixture's writer gave pixel (x, y), 8 bits a channel.
      const std::vector<int> expected =
          x == y ? white : std::vector<int>{0x10 * (x + y) + 5, 0x22 * (y + 1), 0x11 * (x + 1)};
      EXPECT_EQ(Bgr(deep, x, y), expected) << x << "," << y;
    }
  }
}

TEST(PngCodecTest, DamagedDataIsRefusedAndLeavesThePictureAlone) {
  TBitmap colour;
  Pattern24(colour);
  const std::vector<uint8_t> good = EncodePng(colour.View());
  // Half of the encoded bytes, so the data stops partway through.
  std::vector<uint8_t> cut(good.begin(), good.begin() + good.size() / 2);
  std::vector<uint8_t> bad_crc = good;
  bad_crc[good.size() / 2] ^= 0x55;  // inside the image data: its checksum fails
  std::vector<uint8_t> huge = good;  // IHDR says 60000 x 60000
  // Bytes 16 to 19 and 20 to 23 are the big-endian IHDR width and height, after the 8-byte
  // signature and the chunk's length and type; both become 0x0000EA60.
  for (int i : {16, 20}) huge[size_t(i)] = 0, huge[size_t(i) + 1] = 0, huge[size_t(i) + 2] = 0xEA, huge[size_t(i) + 3] = 0x60;
  // These bytes start with a GIF signature instead of PNG's.
  const std::vector<uint8_t> not_png = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {{"empty", {}}, {"not a PNG", not_png}, {"cut in half", cut}, {"bad checksum", bad_crc},
                        {"too large", huge}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap kept;
    Pattern24(kept);
    try {
      DecodePng(c.bytes.data(), c.bytes.size(), kept);
      ADD_FAILURE() << "decoded";
    } catch (const EInvalidGraphic& e) {
      // rfind at position 0 checks that the message starts with the prefix.
      EXPECT_EQ(std::string(e.what()).rfind("PNG error: ", 0), 0u) << e.what();
    }
    // The bitmap keeps its 7-wide pattern, down to its last pixel.
    EXPECT_EQ(kept.Width(), 7);
    EXPECT_EQ(Bgr(kept, 6, 2), Bgr(colour, 6, 2));
  }
}

TEST(PngCodecTest, PictureOpensAndSavesPngFilesByExtension) {
  // An upper-case extension: the picture must still choose the PNG class.
  const std::string path = ::testing::TempDir() + "/picture_test.PNG";
  TBitmap colour;
  Pattern24(colour);
  TPNGImage png;
  png.Assign(&colour);
  png.SaveToFile(path);
  TPicture loaded;
  loaded.LoadFromFile(path);
  ASSERT_NE(dynamic_cast<TPNGImage*>(loaded.Graphic()), nullptr);
  TBitmap back;
  // Assigning the PNG image to a bitmap converts it back to pixels that can be compared.
  back.Assign(loaded.Graphic());
  ASSERT_EQ(back.Width(), 7);
  EXPECT_EQ(Bgr(back, 4, 1), Bgr(colour, 4, 1));
  std::remove(path.c_str());
}

}  // namespace
