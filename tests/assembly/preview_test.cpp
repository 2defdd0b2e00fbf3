/*
 * Tests for building a preview from a reference picture, with crop and zoom settings given as the
 * text of spin edits, and for whitening its corners. Also checks that a still JPEG is written only
 * into a folder that already exists. Gradient gives each pixel a colour that depends on its
 * position, so comparing pixels checks crop offsets as well as sizes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "assembly/frame_treatment.h"
#include "capture/frame_files.h"
#include "capture/still_capture.h"
#include "platform/bitmap.h"

namespace {

void Gradient(TBitmap& picture, int width, int height) {
  picture.SetPixelFormat(pf24bit);
  picture.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    // Below 256 pixels wide and high, every pixel has its own colour, so a shifted copy cannot
    // pass as the right one.
    for (int x = 0; x < width; ++x) picture.SetPixel(x, y, RGB(x % 256, y % 256, (x + y) % 256));
  }
}

TEST(Preview, SizesFollowTheSpinEditValues) {
  TBitmap reference;
  Gradient(reference, 320, 240);
  struct Case {
    const char *left, *right, *top, *bottom, *zoom;
    bool made;
    const char* size_text;
  };
  // Zoom scales the cropped size: 5 % of 320x240 is 16x12. A crop of 10 on the left and 20 at the
  // top gives 310x220, and crops of 200 + 200 exceed the 320 width.
  const Case cases[] = {
      {"0", "0", "0", "0", "100", true, "% (320x240)"},
      {"0", "0", "0", "0", "50", true, "% (160x120)"},
      {"0", "0", "0", "0", "5", true, "% (16x12)"},
      {"0", "0", "0", "0", "abc", true, "% (16x12)"},    // not a number: the minimum, 5 %
      {"10", "x", "20", "0", "100", true, "% (310x220)"},  // not a number: 0
      {"200", "200", "0", "0", "100", false, nullptr},    // no width left
      {"", "0", "0", "0", "100", false, nullptr},         // an empty text stops the preview
      {"0", "0", "0", "0", "", false, nullptr},
  };
  for (const Case& c : cases) {
    TPreviewOptions options;
    options.crop_left = c.left;
    options.crop_right = c.right;
    options.crop_top = c.top;
    options.crop_bottom = c.bottom;
    options.zoom = c.zoom;
    // The 7x7 start shows whether a failed call left the bitmap untouched.
    TBitmap preview(7, 7, pf24bit);
    EXPECT_EQ(MakePreview(reference, options, preview), c.made) << c.left << " " << c.zoom;
    if (c.made) {
      EXPECT_EQ(PreviewSizeText(preview.Width(), preview.Height()), c.size_text);
    } else {
      EXPECT_EQ(preview.Width(), 7);  // the last preview stays
    }
  }
}

TEST(Preview, PlainSettingsCopyTheReferenceAndCropsCopyTheirBlock) {
  TBitmap reference;
  Gradient(reference, 64, 48);
  TBitmap preview;
  ASSERT_TRUE(MakePreview(reference, TPreviewOptions{}, preview));
  for (int y = 0; y < 48; y += 7) {
    for (int x = 0; x < 64; x += 5) EXPECT_EQ(preview.Pixel(x, y), reference.Pixel(x, y));
  }
  TPreviewOptions crop;
  crop.crop_left = "10";
  crop.crop_top = "5";
  ASSERT_TRUE(MakePreview(reference, crop, preview));
  // Cropping 10 from 64 and 5 from 48 leaves 54x43, whose last pixel (53,42) is the reference's
  // (63,47).
  EXPECT_EQ(preview.Width(), 54);
  EXPECT_EQ(preview.Height(), 43);
  EXPECT_EQ(preview.Pixel(0, 0), reference.Pixel(10, 5));
  EXPECT_EQ(preview.Pixel(53, 42), reference.Pixel(63, 47));
}

TEST(Preview, RoundCornersWhitenOnlyTheCorners) {
  TBitmap reference(200, 150, pf24bit);  // black
  TPreviewOptions options;
  options.round_corners = true;
  TBitmap preview;
  ASSERT_TRUE(MakePreview(reference, options, preview));
  // (4,4) lies inside the rounded corner, while the edge midpoints and (30,30) lie outside it.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {199, 0}, {0, 149}, {199, 149}, {4, 4}}) {
    EXPECT_EQ(preview.Pixel(x, y), clWhite) << x << "," << y;
  }
  for (auto [x, y] : std::vector<std::pair<int, int>>{{100, 0}, {0, 75}, {100, 75}, {199, 75}, {30, 30}}) {
    EXPECT_EQ(preview.Pixel(x, y), clBlack) << x << "," << y;
  }
}

TEST(StillSave, WritesOnlyIntoAnExistingFolder) {
  namespace fs = std::filesystem;
  const std::string folder = (fs::temp_directory_path() / "vaglo-still-save-test").string();
  fs::create_directories(folder);
  TBitmap picture;
  Gradient(picture, 32, 24);
  // The save fails because the subfolder does not exist, and the next check shows the call did not
  // create it.
  EXPECT_FALSE(SaveStillJpeg(picture, folder + "/missing/still.jpg"));
  EXPECT_FALSE(fs::exists(folder + "/missing"));
  EXPECT_TRUE(SaveStillJpeg(picture, folder + "/still.jpg"));
  EXPECT_TRUE(SaveStillJpeg(picture, folder + "/still.jpg"));  // replaced without asking
  TBitmap back;
  // Reading the file back shows a real JPEG of the picture's width was written.
  ReadFrameFile(folder + "/still.jpg", back);
  EXPECT_EQ(back.Width(), 32);
  fs::remove_all(folder);
}

}  // namespace
