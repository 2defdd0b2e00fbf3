/*
 * Checks the platform icon and metafile classes through their public behaviour. Icons are built
 * from a colour bitmap plus a 1-bit mask, saved to and loaded from memory streams, drawn, and
 * handed out through handles. A metafile is recorded through a canvas, then replayed at its own
 * size and stretched. Save and LoadInto wrap the memory-stream round trip that most icon tests
 * share. The damaged and hand-assembled icon files are made by patching a saved file, so those
 * tests rely on its layout: a 6-byte header, then 16-byte directory entries, then the image data.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/dc.h"
#include "platform/exceptions.h"
#include "platform/icon.h"
#include "platform/metafile.h"
#include "platform/stream.h"

namespace {

// A 3 x 2 icon: red, green, blue on top; white, black, yellow below; the
// mask marks the top-right and bottom-left pixels transparent.
std::unique_ptr<TIcon> SampleIcon(TPixelFormat format) {
  TBitmap color(3, 2, format);
  const TColor pixels[2][3] = {{clRed, clLime, clBlue}, {clWhite, clBlack, clYellow}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) color.SetPixel(x, y, pixels[y][x]);
  TBitmap mask(3, 2, pf1bit);
  mask.SetPixel(2, 0, clWhite);
  mask.SetPixel(0, 1, clWhite);
  auto icon = std::make_unique<TIcon>();
  icon->SetImages(color, mask);
  return icon;
}

std::vector<uint8_t> Save(TIcon& icon) {
  TMemoryStream stream;
  icon.SaveToStream(&stream);
  // Copies the stream's whole contents, from its start whatever the current position, into a byte
  // vector.
  return {stream.Memory(), stream.Memory() + stream.Size()};
}

void LoadInto(TIcon& icon, const std::vector<uint8_t>& bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  // Rewinds after writing, otherwise LoadFromStream would start at the end and see no data.
  stream.SetPosition(0);
  icon.LoadFromStream(&stream);
}

TEST(Icon, SavedIconsReadBackWithTheirMasks) {
  // Each depth is round-tripped, so the low and high bit depths are all checked against the same
  // six pixels.
  for (TPixelFormat format : {pf4bit, pf8bit, pf24bit, pf32bit}) {
    auto icon = SampleIcon(format);
    TIcon loaded;
    LoadInto(loaded, Save(*icon));
    ASSERT_EQ(loaded.Width(), 3);
    ASSERT_EQ(loaded.Height(), 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(loaded.ColorBitmap()->Pixel(x, y), icon->ColorBitmap()->Pixel(x, y));
        // The mask must come back pixel for pixel too, not only the colour image.
        EXPECT_EQ(loaded.MaskBitmap()->Pixel(x, y), icon->MaskBitmap()->Pixel(x, y));
      }
  }
}

TEST(Icon, DrawLeavesMaskedPixelsAndGetIconInfoHandsOutCopies) {
  auto icon = SampleIcon(pf24bit);
  TBitmap target(3, 2, pf24bit);
  // Fuchsia appears nowhere in the icon, so any pixel the icon leaves alone shows up as fuchsia.
  target.Canvas()->Brush.Color = clFuchsia;
  target.Canvas()->FillRect(Rect(0, 0, 3, 2));
  target.Canvas()->Draw(0, 0, icon.get());
  EXPECT_EQ(target.Pixel(0, 0), clRed);
  // (2,0) and (0,1) are the transparent mask pixels, so the fill shows through there.
  EXPECT_EQ(target.Pixel(2, 0), clFuchsia);
  EXPECT_EQ(target.Pixel(0, 1), clFuchsia);
  EXPECT_EQ(target.Pixel(2, 1), clYellow);

  TIconInfo info;
  ASSERT_TRUE(GetIconInfo(icon->Handle(), &info));
  EXPECT_TRUE(BitmapOfHandle(info.hbmMask)->Monochrome());
  EXPECT_EQ(BitmapOfHandle(info.hbmMask)->Pixel(2, 0), clWhite);
  EXPECT_EQ(BitmapOfHandle(info.hbmColor)->Pixel(1, 0), clLime);
  // GetIconInfo returns new bitmap handles that the caller must delete; DeleteObject succeeding on
  // each shows they were live handles.
  EXPECT_TRUE(DeleteObject(info.hbmMask));
  EXPECT_TRUE(DeleteObject(info.hbmColor));
  EXPECT_FALSE(GetIconInfo(nullptr, &info));
  // Resizing a built icon throws rather than stretching or cropping it.
  EXPECT_THROW(icon->SetWidth(5), EInvalidGraphicOperation);

  TBitmap bitmap;
  bitmap.Assign(icon.get());  // the icon drawn on black
  EXPECT_EQ(bitmap.Pixel(1, 0), clLime);
  // (2,0) is transparent in the mask, so the black background remains there.
  EXPECT_EQ(bitmap.Pixel(2, 0), clBlack);
}

TEST(Icon, PicksTheLargestImage) {
  auto small = Save(*SampleIcon(pf8bit));
  TBitmap big_color(4, 4, pf24bit);
  big_color.SetPixel(3, 3, clRed);
  TIcon big;
  big.SetImages(big_color, TBitmap(4, 4, pf1bit));
  auto large = Save(big);
  // Directory of two entries: the small image first, then the large one.
  auto image_of = [](const std::vector<uint8_t>& file) {
    // Skips the 6-byte header and the single 16-byte entry of a one-image file, leaving just that
    // image's data.
    return std::vector<uint8_t>(file.begin() + 22, file.end());
  };
  // Header whose count field at byte 4 is 2; the value 1 at byte 2 is the field the wrong-type
  // case later sets to 7.
  std::vector<uint8_t> file = {0, 0, 1, 0, 2, 0};
  auto entry = [&](const std::vector<uint8_t>& one, uint32_t offset) {
    // Reuses the saved file's own 16-byte entry and overwrites its 4-byte data-offset field at
    // entry byte 12.
    std::vector<uint8_t> e(one.begin() + 6, one.begin() + 22);
    std::memcpy(&e[12], &offset, 4);
    file.insert(file.end(), e.begin(), e.end());
  };
  // The first image starts after the header and both entries: 6 + 2 × 16 = 38; the second starts
  // right after the first image's bytes.
  entry(small, 38);
  entry(large, uint32_t(38 + image_of(small).size()));
  auto a = image_of(small), b = image_of(large);
  file.insert(file.end(), a.begin(), a.end());
  file.insert(file.end(), b.begin(), b.end());
  TIcon loaded;
  LoadInto(loaded, file);
  // Width 4 shows the larger image was chosen, although it is listed second.
  EXPECT_EQ(loaded.Width(), 4);
  EXPECT_EQ(loaded.ColorBitmap()->Pixel(3, 3), clRed);
}

TEST(Icon, DamagedFilesGiveClearErrors) {
  auto good = Save(*SampleIcon(pf8bit));
  // Every proper prefix of a valid file, from zero bytes up to one byte short, must be refused
  // with EInvalidGraphic and leave the icon empty.
  for (size_t n = 0; n < good.size(); ++n) {
    TIcon icon;
    EXPECT_THROW(LoadInto(icon, std::vector<uint8_t>(good.begin(), good.begin() + long(n))),
                 EInvalidGraphic)
        << "length " << n;
    EXPECT_TRUE(icon.Empty());
  }
  // Returns a copy of the good file with the first `bytes` bytes of `value`'s in-memory
  // representation written at offset `at`.
  auto with = [&](size_t at, uint32_t value, size_t bytes = 4) {
    auto b = good;
    std::memcpy(&b[at], &value, bytes);
    return b;
  };
  auto png = good;
  const uint8_t png_signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Overwrites the start of the image data at offset 22 with the PNG signature, so the entry looks
  // like a PNG image, which the loader must refuse.
  std::copy(std::begin(png_signature), std::end(png_signature), png.begin() + 22);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // Offsets 14 and 18 are 6 + 8 and 6 + 12 inside the first directory entry, the latter being the
  // data-offset field entry() rewrites; 22 + 4 and 22 + 8 fall inside the image's own header.
  for (const Case& c : {Case{"no images", with(4, 0, 2)}, Case{"wrong type", with(2, 7, 2)},
                        Case{"offset past end", with(18, 100000)},
                        Case{"size past end", with(14, 100000)},
                        Case{"odd height", with(22 + 8, 3)},
                        Case{"huge width", with(22 + 4, 0x7FFFFFFF)}, Case{"png", png}}) {
    TIcon icon;
    EXPECT_THROW(LoadInto(icon, c.bytes), EInvalidGraphic) << c.name;
  }
}

TEST(Metafile, RecordedDrawingPlaysScaledOntoAnyCanvas) {
  TMetafile metafile;
  metafile.SetWidth(4);
  metafile.SetHeight(4);
  {
    // The canvas lives only inside this block, so it is gone before the metafile is checked or
    // drawn.
    TMetafileCanvas canvas(&metafile, nullptr);
    canvas.Brush.Color = clRed;
    canvas.FillRect(Rect(0, 0, 2, 4));
    canvas.SetPixel(3, 3, clBlue);
  }
  EXPECT_FALSE(metafile.Empty());
  TBitmap same(4, 4, pf24bit);
  same.Canvas()->Draw(0, 0, &metafile);
  EXPECT_EQ(same.Pixel(1, 2), clRed);
  // Column 2 lies outside the red fill of columns 0 and 1, and nothing else was drawn there, so
  // the bitmap's black shows.
  EXPECT_EQ(same.Pixel(2, 2), clBlack);
  EXPECT_EQ(same.Pixel(3, 3), clBlue);

  TBitmap doubled(8, 8, pf24bit);
  // Stretching 4 × 4 to 8 × 8 doubles each recorded pixel. Red columns 0–1 become 0–3, so (3,7) is
  // red and (4,0) is not, and blue (3,3) covers (6..7, 6..7).
  doubled.Canvas()->StretchDraw(Rect(0, 0, 8, 8), &metafile);
  EXPECT_EQ(doubled.Pixel(3, 7), clRed);
  EXPECT_EQ(doubled.Pixel(4, 0), clBlack);
  EXPECT_EQ(doubled.Pixel(6, 6), clBlue);
  EXPECT_EQ(doubled.Pixel(7, 7), clBlue);

  TMetafile copy;
  copy.Assign(&metafile);
  EXPECT_EQ(copy.Width(), 4);
  EXPECT_FALSE(copy.Empty());
  TMemoryStream stream;
  // An empty stream holds no metafile, so loading from it must throw.
  EXPECT_THROW(copy.LoadFromStream(&stream), EInvalidGraphic);
}

}  // namespace
