#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace {

// Colours that survive every format exactly (multiples of 8 are kept by
// 5-bit channels; the indexed formats get them from their tables).
TColor PatternColor(int x, int y) { return RGB(uint8_t(x * 40), uint8_t(y * 64), uint8_t(x * 8 + y * 16)); }

struct FormatCase {
  TPixelFormat format;
  int file_bits;
};

class BmpRoundTrip : public testing::TestWithParam<FormatCase> {};

TEST_P(BmpRoundTrip, KeepsFormatColoursAndPixels) {
  const FormatCase& c = GetParam();
  TBitmap bitmap(5, 3, c.format);  // odd width: rows need padding
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      if (PixelFormatBits(c.format) <= 8) {
        const auto& table = bitmap.ColorTable();
        const auto& e = table[size_t((x + y * 5) % table.size())];
        bitmap.SetPixel(x, y, RGB(e.peRed, e.peGreen, e.peBlue));
      } else {
        bitmap.SetPixel(x, y, PatternColor(x, y));
      }
    }
  for (const bool top_down : {false, true}) {  // rows stored bottom-up, as usual, or top-down
    TMemoryStream stream;
    if (top_down) {
      bitmap.SaveTopDownToStream(&stream);
    } else {
      bitmap.SaveToStream(&stream);
    }
    EXPECT_EQ(stream.Memory()[28], c.file_bits);
    int32_t stored_height = 0;
    std::memcpy(&stored_height, stream.Memory() + 22, 4);
    EXPECT_EQ(stored_height, top_down ? -3 : 3);
    stream.SetPosition(0);
    TBitmap loaded;
    loaded.LoadFromStream(&stream);
    EXPECT_EQ(stream.Position(), stream.Size());
    ASSERT_EQ(loaded.Width(), 5);
    ASSERT_EQ(loaded.Height(), 3);
    TPixelFormat expected = c.format == pfDevice ? pf32bit : c.format;
    EXPECT_EQ(loaded.PixelFormat(), expected);
    EXPECT_EQ(loaded.ColorTable(), bitmap.ColorTable());
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        EXPECT_EQ(loaded.Pixel(x, y), bitmap.Pixel(x, y)) << x << "," << y << (top_down ? " top-down" : "");
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, BmpRoundTrip,
                         testing::Values(FormatCase{pf1bit, 1}, FormatCase{pf4bit, 4},
                                         FormatCase{pf8bit, 8}, FormatCase{pf15bit, 16},
                                         FormatCase{pf16bit, 16}, FormatCase{pf24bit, 24},
                                         FormatCase{pf32bit, 32}, FormatCase{pfDevice, 32}));

// Pictures taller than one write block (about 256 KiB) and of even and odd
// heights: every row comes back in its place.
TEST(BmpRoundTrip, TallPicturesKeepEveryRow) {
  for (int height : {300, 301}) {
    TBitmap bitmap(301, height, pf24bit);  // 904 bytes a row: about 290 rows a block
    const TMutablePixelView view = bitmap.MutableView();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < 301 * 3; ++x) view.Row(y)[x] = uint8_t(x * 7 + y * 13);
    TMemoryStream stream;
    bitmap.SaveToStream(&stream);
    stream.SetPosition(0);
    TBitmap loaded;
    loaded.LoadFromStream(&stream);
    ASSERT_EQ(loaded.Height(), height);
    const TPixelView got = AsConst(loaded.MutableView());
    for (int y = 0; y < height; ++y)
      ASSERT_EQ(std::memcmp(got.Row(y), view.Row(y), 301 * 3), 0) << "row " << y << " of " << height;
  }
}

// A BMP built by hand: 40-byte header, given bits, compression, height
// sign, extra bytes after the header (masks or colour table), pixel rows.
std::vector<uint8_t> MakeBmp(int width, int height, int bits, uint32_t compression,
                             const std::vector<uint8_t>& after_header,
                             const std::vector<uint8_t>& pixels, uint32_t colors_used = 0) {
  std::vector<uint8_t> b;
  auto u16 = [&](uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
  uint32_t offset = uint32_t(14 + 40 + after_header.size());
  b.push_back('B');
  b.push_back('M');
  u32(uint32_t(offset + pixels.size()));
  u32(0);
  u32(offset);
  u32(40);
  u32(uint32_t(width));
  u32(uint32_t(height));
  u16(1);
  u16(uint32_t(bits));
  u32(compression);
  u32(uint32_t(pixels.size()));
  u32(0);
  u32(0);
  u32(colors_used);
  u32(0);
  b.insert(b.end(), after_header.begin(), after_header.end());
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

std::unique_ptr<TBitmap> Load(const std::vector<uint8_t>& bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  stream.SetPosition(0);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->LoadFromStream(&stream);
  return bitmap;
}

TEST(BmpRead, TopDownRowsAndBitfieldMasks) {
  // 1 x 2, 24 bits, top-down: first stored row is the top.
  auto top_down = MakeBmp(1, -2, 24, 0, {}, {0, 0, 255, 0, 0, 255, 0, 0});
  auto a = Load(top_down);
  EXPECT_EQ(a->Pixel(0, 0), clRed);
  EXPECT_EQ(a->Pixel(0, 1), clLime);

  // 16 bits with 5-6-5 masks: stays pf16bit. Pixel 0xF800 is pure red.
  std::vector<uint8_t> masks565 = {0, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};
  auto b = Load(MakeBmp(1, 1, 16, 3, masks565, {0x00, 0xF8, 0, 0}));
  EXPECT_EQ(b->PixelFormat(), pf16bit);
  EXPECT_EQ(b->Pixel(0, 0), clRed);

  // 32 bits with unusual masks (red in the low byte): decoded to pf32bit.
  std::vector<uint8_t> masks_rgba = {0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0};
  auto c = Load(MakeBmp(1, 1, 32, 3, masks_rgba, {0x11, 0x22, 0x33, 0}));
  EXPECT_EQ(c->PixelFormat(), pf32bit);
  EXPECT_EQ(c->Pixel(0, 0), RGB(0x11, 0x22, 0x33));
}

TEST(BmpRead, ShortColourTableAndIndicesBeyondIt) {
  // 8 bits, two colours listed, a pixel using index 7: reads as black.
  std::vector<uint8_t> table = {0, 0, 255, 0, 255, 0, 0, 0};
  auto bitmap = Load(MakeBmp(2, 1, 8, 0, table, {1, 7, 0, 0}, 2));
  EXPECT_EQ(bitmap->ColorTable().size(), 2u);
  EXPECT_EQ(bitmap->Pixel(0, 0), clBlue);
  EXPECT_EQ(bitmap->Pixel(1, 0), clBlack);
}

TEST(BmpRead, DamagedFilesGiveClearErrors) {
  auto good = MakeBmp(3, 2, 24, 0, {}, std::vector<uint8_t>(16, 0x55));
  // Every truncation of a good file is refused cleanly (never a crash).
  for (size_t n = 1; n < good.size(); ++n) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
    EXPECT_THROW(Load(cut), Exception) << "length " << n;
  }
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  auto with = [&](size_t at, uint32_t value) {
    auto b = good;
    std::memcpy(&b[at], &value, 4);
    return b;
  };
  std::vector<Case> cases = {
      {"not BM", [&] { auto b = good; b[0] = 'X'; return b; }()},
      {"absurd width", with(18, 0x7FFFF)},
      {"absurd height", with(22, 0x7FFFF)},
      {"huge negative height", with(22, 0x80000000u)},
      {"zero width", with(18, 0)},
      {"offset past end", with(10, 10000)},
      {"offset inside header", with(10, 20)},
      {"header size 0", with(14, 0)},
      {"header size huge", with(14, 0x10000)},
      {"7 bits", [&] { auto b = good; b[28] = 7; return b; }()},
      {"unknown compression", with(30, 9)},
      {"run-length", with(30, 1)},
  };
  for (const auto& c : cases) {
    try {
      Load(c.bytes);
      ADD_FAILURE() << c.name << " accepted";
    } catch (const EInvalidGraphic& e) {
      EXPECT_FALSE(std::string(e.what()).empty()) << c.name;
    }
  }
}

TEST(BmpRead, EmptyStreamGivesEmptyBitmapLikeSavingOne) {
  TBitmap empty;
  TMemoryStream stream;
  empty.SaveToStream(&stream);
  EXPECT_EQ(stream.Size(), 0);
  TBitmap loaded(2, 2);
  loaded.LoadFromStream(&stream);
  EXPECT_TRUE(loaded.Empty());
}

}  // namespace
