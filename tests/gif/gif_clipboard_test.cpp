/*
 * Checks the GIF clipboard round trip: saving a frame puts data on the clipboard under the GIF
 * format, loading that format gives an image that saves byte for byte like the source, and loading
 * any other registered format throws a GIFException.
 */
#include <gtest/gtest.h>

#include "gif_test_support.h"
#include "platform/clipboard.h"
#include "platform/gif_exception.h"

namespace {

TEST(GifClipboard, CarriesTheGifFileAndRefusesOtherFormats) {
  TGIFImage source;
  AddIndexedFrame(source, 3, 2, 4, {0, 1, 2, 3, 2, 1});
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  TClipboardFormat format = 0;
  THandle data = 0;
  HPALETTE palette = nullptr;
  source.SaveToClipboardFormat(format, data, palette);
  ASSERT_TRUE(IsClipboardFormatAvailable(GIFClipboardFormat()));

  TGIFImage copy;
  // The handle and palette arguments are zero, so the match with the source shows the data is read
  // from the open clipboard.
  copy.LoadFromClipboardFormat(GIFClipboardFormat(), 0, nullptr);
  EXPECT_EQ(Save(copy), Save(source));

  try {
    copy.LoadFromClipboardFormat(RegisterClipboardFormat("Something Else"), 0, nullptr);
    ADD_FAILURE() << "no error";
  } catch (const GIFException& e) {
    EXPECT_STREQ(e.what(), "Unsupported clipboard format");
  }
  EmptyClipboard();
  CloseClipboard();
}

}  // namespace
