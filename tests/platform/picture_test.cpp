/*
 * Tests how a picture picks its graphic class by file extension, the process-wide registry of
 * classes and file formats, and copying a graphic into a picture. It also tests the clipboard:
 * named formats, movable memory blocks, and a bitmap handed over as CF_BITMAP with its palette.
 * The extension test unregisters its class before it ends, so later tests see the registry
 * unchanged. The clipboard test empties the clipboard at the end to show that the blocks it owned
 * are freed.
 */
#include "platform/picture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/bitmap.h"
#include "platform/dc.h"
#include "platform/exceptions.h"

namespace {

// A graphic class of the tests' own, registered under ".tst".
class TTestGraphic : public GraphicOf<TTestGraphic, TBitmap> {};

// The process id keeps test processes that run side by side from sharing files.
std::filesystem::path TempFile(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("vaglo_picture_" + std::to_string(::getpid()) + "_" + name);
}

TEST(Picture, LoadFromFilePicksTheClassByExtension) {
  TBitmap bitmap(2, 2, pf24bit);
  bitmap.SetPixel(1, 0, clRed);
  // An upper-case extension: ".BMP" still selects the bitmap class.
  auto bmp = TempFile("a.BMP");
  bitmap.SaveToFile(bmp.string());

  TPicture picture;
  picture.LoadFromFile(bmp.string());
  ASSERT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
  EXPECT_EQ(static_cast<TBitmap*>(picture.Graphic())->Pixel(1, 0), clRed);

  // The extension is registered without a dot; the filter below shows it in lower case as "*.tst".
  TPicture::RegisterFileFormat("TST", "Test pictures", TGraphicClass::Of<TTestGraphic>());
  auto tst = TempFile("b.tst");
  // The .tst file holds bitmap bytes, so the class that loads it is chosen by the extension, not
  // by the content.
  std::filesystem::copy_file(bmp, tst);
  picture.LoadFromFile(tst.string());
  EXPECT_NE(dynamic_cast<TTestGraphic*>(picture.Graphic()), nullptr);
  EXPECT_NE(TPicture::GraphicFilter().find("Test pictures (*.tst)|*.tst"), std::string::npos);

  // With the class gone the extension is unknown again, and the error message names it.
  TPicture::UnregisterGraphicClass(typeid(TTestGraphic));
  try {
    picture.LoadFromFile(tst.string());
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "Unknown picture file extension (.tst)");
  }
  // The files are removed only if the test gets this far; a failed ASSERT leaves them in the temp
  // directory.
  std::filesystem::remove(bmp);
  std::filesystem::remove(tst);
}

TEST(Picture, AssigningAGraphicHoldsACopyOfItsClass) {
  TTestGraphic graphic;
  graphic.SetSize(3, 1);
  TPicture picture;
  int changes = 0;
  picture.OnChange = [&](TObject*) { ++changes; };
  picture.Assign(&graphic);
  // The picture holds its own object of the same class, not the object passed in.
  ASSERT_NE(picture.Graphic(), &graphic);
  EXPECT_NE(dynamic_cast<TTestGraphic*>(picture.Graphic()), nullptr);
  EXPECT_EQ(picture.Width(), 3);
  // At least one change notification is required; the exact count isn't fixed.
  EXPECT_GE(changes, 1);
  // Assigning null empties the picture.
  picture.Assign(nullptr);
  EXPECT_EQ(picture.Graphic(), nullptr);
}

TEST(Picture, UnknownClipboardFormatIsRefused) {
  TPicture picture;
  try {
    // No graphic class handles this format id, so loading fails.
    picture.LoadFromClipboardFormat(0xC123, 0, nullptr);
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "Unsupported clipboard format");
  }
}

}  // namespace

#include <cstring>

#include "platform/clipboard.h"

namespace {

TEST(Clipboard, NamedFormatsBlocksAndABitmapRoundTrip) {
  TClipboardFormat gif = RegisterClipboardFormat("GIF Image");
  // Named formats are numbered from 0xC000, and asking again for the same name returns the same
  // id.
  EXPECT_GE(gif, 0xC000);
  EXPECT_EQ(RegisterClipboardFormat("GIF Image"), gif);
  EXPECT_EQ(GetClipboardFormatName(gif), "GIF Image");

  // GlobalLock gives the block's address, which the copy below uses until GlobalUnlock.
  THandle block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 4);
  ASSERT_NE(block, 0u);
  std::memcpy(GlobalLock(block), "GIF8", 4);
  GlobalUnlock(block);
  EXPECT_EQ(GlobalSize(block), 4u);

  TBitmap bitmap(3, 2, pf8bit);
  bitmap.SetPixel(2, 1, clRed);
  TClipboardFormat format = 0;
  THandle data = 0;
  HPALETTE palette = nullptr;
  // The bitmap fills in the format, the data handle and the palette handle that the clipboard
  // calls below take.
  bitmap.SaveToClipboardFormat(format, data, palette);
  EXPECT_EQ(format, CF_BITMAP);

  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // After SetClipboardData, the clipboard owns the block and both handles.
  SetClipboardData(gif, block);
  SetClipboardData(CF_BITMAP, data);
  SetClipboardData(CF_PALETTE, reinterpret_cast<THandle>(palette));
  CloseClipboard();

  EXPECT_EQ(std::memcmp(GlobalLock(GetClipboardData(gif)), "GIF8", 4), 0);
  TPicture picture;
  picture.LoadFromClipboardFormat(CF_BITMAP, GetClipboardData(CF_BITMAP),
                                  reinterpret_cast<HPALETTE>(GetClipboardData(CF_PALETTE)));
  auto* loaded = dynamic_cast<TBitmap*>(picture.Graphic());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Pixel(2, 1), clRed);
  // The 8-bit picture keeps its full 256-entry colour table through the round trip.
  EXPECT_EQ(loaded->ColorTable().size(), 256u);

  // Emptying frees what the clipboard owned; freed blocks are recognised.
  OpenClipboard(nullptr);
  EmptyClipboard();
  CloseClipboard();
  // A freed block locks to null, GlobalFree returns the handle because it can't free it again, and
  // the bitmap handle no longer maps to a bitmap.
  EXPECT_EQ(GlobalLock(block), nullptr);
  EXPECT_EQ(GlobalFree(block), block);
  EXPECT_EQ(BitmapOfHandle(reinterpret_cast<HBITMAP>(data)), nullptr);
}

}  // namespace
