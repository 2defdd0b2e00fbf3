#include "platform/picture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/bitmap.h"
#include "platform/exceptions.h"

namespace {

// A graphic class of the tests' own, registered under ".tst".
class TTestGraphic : public GraphicOf<TTestGraphic, TBitmap> {};

std::filesystem::path TempFile(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("vaglo_picture_" + std::to_string(::getpid()) + "_" + name);
}

TEST(Picture, LoadFromFilePicksTheClassByExtension) {
  TBitmap bitmap(2, 2, pf24bit);
  bitmap.SetPixel(1, 0, clRed);
  auto bmp = TempFile("a.BMP");
  bitmap.SaveToFile(bmp.string());

  TPicture picture;
  picture.LoadFromFile(bmp.string());
  ASSERT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
  EXPECT_EQ(static_cast<TBitmap*>(picture.Graphic())->Pixel(1, 0), clRed);

  TPicture::RegisterFileFormat("TST", "Test pictures", TGraphicClass::Of<TTestGraphic>());
  auto tst = TempFile("b.tst");
  std::filesystem::copy_file(bmp, tst);
  picture.LoadFromFile(tst.string());
  EXPECT_NE(dynamic_cast<TTestGraphic*>(picture.Graphic()), nullptr);
  EXPECT_NE(TPicture::GraphicFilter().find("Test pictures (*.tst)|*.tst"), std::string::npos);

  TPicture::UnregisterGraphicClass(typeid(TTestGraphic));
  try {
    picture.LoadFromFile(tst.string());
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "Unknown picture file extension (.tst)");
  }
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
  ASSERT_NE(picture.Graphic(), &graphic);
  EXPECT_NE(dynamic_cast<TTestGraphic*>(picture.Graphic()), nullptr);
  EXPECT_EQ(picture.Width(), 3);
  EXPECT_GE(changes, 1);
  picture.Assign(nullptr);
  EXPECT_EQ(picture.Graphic(), nullptr);
}

TEST(Picture, UnknownClipboardFormatIsRefused) {
  TPicture picture;
  try {
    picture.LoadFromClipboardFormat(0xC123, 0, nullptr);
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "Unsupported clipboard format");
  }
}

}  // namespace
