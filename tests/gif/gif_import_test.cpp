// Frame import: bitmaps of every pixel format, transparency masks, icons,
// metafiles, pictures, and the progress of an import.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/gif_exception.h"
#include "platform/icon.h"
#include "platform/metafile.h"
#include "platform/picture.h"

namespace {

// Copies the frame's PixelsSize index bytes into a vector so they can be compared.
std::vector<uint8_t> Pixels(TGIFSubImage* frame) {
  return {frame->Pixels.get(), frame->Pixels.get() + frame->PixelsSize};
}

std::vector<TColor> Colors(TGIFColorMap* map) {
  std::vector<TColor> out;
  for (int i = 0; i < map->EntryCount; ++i) out.push_back(map->ColorAt(i));
  return out;
}

// A frame of image assigned from source.
TGIFSubImage* Import(TGIFImage& image, TPersistent* source) {
  // Given a source that is not a frame, AddFrame builds a new frame from it and returns that
  // frame's index.
  return image.Frames->Frame(image.AddFrame(source));
}

TEST(GifImport, UnpacksIndexedBitmaps) {
  struct Case {
    TPixelFormat format;
    uint8_t firstByte;
    std::vector<uint8_t> expected;
  };
  // Indexed rows unpack from the high bits first. At 1 bit, 0x80 gives pixel 1 and then zeros. At
  // 4 bits, 0x3A gives 3 and 10. At 8 bits it stays the single index 0x3A.
  const Case cases[] = {
      {pf1bit, 0x80, {1, 0, 0, 0, 0, 0, 0, 0}},
      {pf4bit, 0x3A, {3, 10, 0, 0, 0, 0, 0, 0}},
      {pf8bit, 0x3A, {0x3A, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    TBitmap bitmap(8, 2, c.format);
    static_cast<uint8_t*>(bitmap.ScanLine(0))[0] = c.firstByte;
    TGIFImage image;
    TGIFSubImage* frame = Import(image, &bitmap);
    ASSERT_EQ(frame->ImageWidth(), 8);
    const auto pixels = Pixels(frame);
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 8), c.expected);
    // The frame's table takes the bitmap's colour table entry for entry.
    EXPECT_EQ(frame->LocalColorMap->EntryCount, static_cast<int>(bitmap.ColorTable().size()));
    EXPECT_EQ(frame->LocalColorMap->ColorAt(1),
              RGB(bitmap.ColorTable()[1].peRed, bitmap.ColorTable()[1].peGreen, bitmap.ColorTable()[1].peBlue));
  }
}

TEST(GifImport, TrueColorKeepsColorsInOrderOfFirstAppearance) {
  TBitmap bitmap(3, 2, pf24bit);
  const TColor colors[6] = {RGB(10, 20, 30), RGB(40, 50, 60), RGB(10, 20, 30),
                            RGB(70, 80, 90), RGB(40, 50, 60), RGB(10, 20, 30)};
  for (int i = 0; i < 6; ++i) bitmap.SetPixel(i % 3, i / 3, colors[i]);
  TGIFImage image;
  image.ReductionMethod = crKeepTrueColor;
  TGIFSubImage* frame = Import(image, &bitmap);
  // Colours 0, 1 and 3 are the distinct ones, in order of first appearance, so the pixels become
  // indices 0,1,0,2,1,0.
  EXPECT_EQ(Colors(frame->LocalColorMap.get()), (std::vector<TColor>{colors[0], colors[1], colors[3]}));
  EXPECT_EQ(Pixels(frame), (std::vector<uint8_t>{0, 1, 0, 2, 1, 0}));

  TBitmap many(257, 1, pf24bit);
  // 257 distinct colours cannot fit in a 256-entry table under crKeepTrueColor.
  for (int x = 0; x < 257; ++x) many.SetPixel(x, 0, RGB(x % 256, x / 256, 7));
  TGIFImage overflow;
  overflow.ReductionMethod = crKeepTrueColor;
  try {
    overflow.AddFrame(&many);
    ADD_FAILURE() << "no error";
  } catch (const GIFException& e) {
    EXPECT_STREQ(e.what(), "Color table overflow");
  }
  EXPECT_EQ(overflow.Frames->ItemCount(), 0) << "the half-made frame is freed";
}

TEST(GifImport, DefaultSettingsGiveTheWebPaletteAndA24BitSource) {
  TBitmap bitmap(4, 4, pf32bit);
  bitmap.SetPixel(1, 1, RGB(255, 0, 0));
  TGIFImage image;
  TGIFSubImage* frame = Import(image, &bitmap);
  TGIFColorMap* map = frame->LocalColorMap.get();
  // crWebSafe216 uses levels 0 to 5 in steps of 51, with index = r*36 + g*6 + b, and pads to 256
  // entries with black. So entry 1 is blue 51, entry 215 is white, and pure red maps to 5*36 =
  // 180.
  ASSERT_EQ(map->EntryCount, 256);
  EXPECT_EQ(map->ColorAt(215), RGB(255, 255, 255));
  EXPECT_EQ(map->ColorAt(1), RGB(0, 0, 51));
  for (int i = 216; i < 256; ++i) EXPECT_EQ(map->ColorAt(i), RGB(0, 0, 0));
  EXPECT_EQ(frame->IndexAt(1, 1), 5 * 36);
  EXPECT_EQ(bitmap.PixelFormat(), pf32bit) << "the source is left as it was";
}

TEST(GifImport, TransparentBitmaps) {
  struct Case {
    std::string name;
    int distinctColors;      // colours of the picture besides the transparent one
    bool markTransparent;    // whether some pixel has the transparent colour
    bool expectTransparency;
  };
  const Case cases[] = {
      {"some pixels masked", 3, true, true},
      {"mask marks no pixel", 3, false, false},
      {"all 256 colours used", 256, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap bitmap(16, 17, pf24bit);
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 16; ++x) {
        // v cycles through distinctColors values. With 256 colours, the 272 pixels cover every
        // grey at least once.
        const int v = (y * 16 + x) % c.distinctColors;
        // Greys reduce to themselves with crGray256, so all 256 entries stay in use.
        bitmap.SetPixel(x, y, c.distinctColors == 256 ? RGB(v, v, v) : RGB(v, 1, 2));
      }
    // Pixel (0,16) takes the transparent colour only in the cases that mark it.
    if (c.markTransparent) bitmap.SetPixel(0, 16, RGB(9, 9, 250));
    bitmap.SetTransparentColor(RGB(9, 9, 250));
    bitmap.SetTransparent(true);
    TGIFImage image;
    image.ReductionMethod = c.distinctColors == 256 ? crGray256 : crKeepTrueColor;
    TGIFSubImage* frame = Import(image, &bitmap);
    // Transparency, and with it one control extension, appears only when some pixel has the
    // transparent colour and the table still has room. With all 256 entries in use, none is added.
    EXPECT_EQ(frame->HasTransparency, c.expectTransparency);
    EXPECT_EQ(frame->ExtensionBlocks->ItemCount(), c.expectTransparency ? 1 : 0);
    if (c.expectTransparency) {
      ASSERT_NE(frame->ControlExtension, nullptr);
      const int t = frame->ControlExtension->TransparentIndex();
      EXPECT_EQ(t, frame->LocalColorMap->EntryCount - 1) << "the added black entry";
      EXPECT_EQ(frame->LocalColorMap->ColorAt(t), RGB(0, 0, 0));
      EXPECT_EQ(frame->IndexAt(0, 16), t);
      EXPECT_NE(frame->IndexAt(1, 16), t);
      // The rendering shows the masked pixels too, and its mask marks them.
      TBitmap* rendered = frame->RenderedBitmap();
      ASSERT_NE(rendered, nullptr);
      EXPECT_EQ(static_cast<const uint8_t*>(rendered->ScanLine(16))[0], t);
      ASSERT_TRUE(frame->HasTransparencyMask());
      EXPECT_EQ(static_cast<const uint8_t*>(frame->MaskBitmap->ScanLine(16))[0] & 0x80, 0x80);
    } else if (c.distinctColors < 256) {
      // Without transparency no entry is added: 4 colours when the marked pixel was set, 3
      // otherwise.
      EXPECT_EQ(frame->LocalColorMap->EntryCount, c.markTransparent ? 4 : 3) << "no colour added";
    }
  }
}

TEST(GifImport, IconsAndMetafilesBecomeTransparentWhereNothingIsPainted) {
  TBitmap color(4, 4, pf24bit), mask(4, 4, pf24bit);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      color.SetPixel(x, y, RGB(200, 10, 10));
      mask.SetPixel(x, y, x == 0 ? clWhite : clBlack);  // column 0 transparent
    }
  mask.SetMonochrome(true);
  TIcon icon;
  // The icon's white mask column becomes the frame's transparent index.
  icon.SetImages(color, mask);
  TGIFImage iconImage;
  TGIFSubImage* fromIcon = Import(iconImage, &icon);
  ASSERT_TRUE(fromIcon->HasTransparency);
  const int t = fromIcon->ControlExtension->TransparentIndex();
  EXPECT_EQ(fromIcon->IndexAt(0, 2), t);
  EXPECT_NE(fromIcon->IndexAt(1, 2), t);

  // Only the left 3 columns of the 6x3 metafile are painted, and the unpainted pixels become
  // transparent.
  TMetafile metafile;
  metafile.SetWidth(6);
  metafile.SetHeight(3);
  {
    TMetafileCanvas canvas(&metafile, nullptr);
    canvas.Brush.Color = RGB(0, 0, 255);
    canvas.FillRect(TRect{0, 0, 3, 3});
  }
  TGIFImage metaImage;
  TGIFSubImage* fromMetafile = Import(metaImage, &metafile);
  ASSERT_TRUE(fromMetafile->HasTransparency);
  const int mt = fromMetafile->ControlExtension->TransparentIndex();
  EXPECT_NE(fromMetafile->IndexAt(1, 1), mt);
  EXPECT_EQ(fromMetafile->IndexAt(4, 1), mt);
}

TEST(GifImport, SelfNullAndPictureSources) {
  TBitmap bitmap(2, 2, pf8bit);
  TGIFImage image;
  TGIFSubImage* frame = Import(image, &bitmap);
  // Assigning a frame to itself leaves it unchanged.
  frame->Assign(frame);
  EXPECT_EQ(frame->ImageWidth(), 2);
  TPicture picture;
  TBitmap wider(5, 1, pf8bit);
  picture.SetGraphic(&wider);
  // A picture is imported through the graphic it holds, here a 5-wide bitmap.
  frame->Assign(&picture);
  EXPECT_EQ(frame->ImageWidth(), 5);
  // Assigning null empties the frame.
  frame->Assign(nullptr);
  EXPECT_TRUE(frame->IsEmptyFrame());
  // The same bitmap can be added again, becoming a second frame at index 1.
  EXPECT_EQ(image.AddFrame(&bitmap), 1);
}

TEST(GifImport, ReportsConvertingProgressEvery32Rows) {
  TBitmap bitmap(2, 100, pf8bit);
  TGIFImage image;
  std::vector<std::pair<TProgressStage, int>> seen;
  image.OnProgress = [&](TObject*, TProgressStage stage, uint8_t percent, bool, const TRect&,
                         const std::string& message) {
    if (message == "Converting...") seen.push_back({stage, percent});
  };
  image.AddFrame(&bitmap);
  // With 100 rows, running reports come at rows 0, 32, 64 and 96, each percentage equal to its
  // row, followed by ending at 100.
  const std::vector<std::pair<TProgressStage, int>> expected = {
      {psStarting, 0}, {psRunning, 0}, {psRunning, 32}, {psRunning, 64}, {psRunning, 96}, {psEnding, 100}};
  EXPECT_EQ(seen, expected);
}

}  // namespace
