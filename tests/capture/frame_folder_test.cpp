/*
 * Checks TFrameFolder, which names the frame and still files in one folder, deletes frame files
 * from earlier captures and refuses a capture too large for the disk's free space. The checks
 * cover which names cleanup deletes, the exact size a frame file takes, the refusal text, and the
 * default folder beside the executable. The file also covers StretchBitmap, whose pixels are area
 * averages, and MakeThumbnail, which leaves its source alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "capture/frame_folder.h"
#include "capture/sequence_capture.h"
#include "capture/stretch_bitmap.h"
#include "platform/bitmap.h"

namespace {

namespace fs = std::filesystem;

// Only frameN.bmp and N.jpg with N from 0 to 10000 are removed. A still such as 4.bmp, a number
// past 10000, and a non-numeric name all stay.
TEST(FrameFolder, CleanUpDeletesOnlyTheFrameFilesUpTo10000) {
  std::string pattern = (fs::temp_directory_path() / "vaglo-folder-test-XXXXXX").string();
  const std::string root = ::mkdtemp(pattern.data());
  const TFrameFolder folder(root + "/temp");
  // Cleaning a folder that does not exist yet must not throw.
  folder.DeleteFrameFiles();  // no folder: nothing happens
  folder.Create();
  for (const char* name : {"frame0.bmp", "frame1.bmp", "frame10000.bmp", "frame10001.bmp", "0.jpg", "1.jpg",
                           "10000.jpg", "10001.jpg", "0.bmp", "4.bmp", "x.jpg"}) {
    std::ofstream(folder.Path() + "/" + name) << "x";
  }
  folder.DeleteFrameFiles();
  for (const char* gone : {"frame0.bmp", "frame1.bmp", "frame10000.bmp", "0.jpg", "1.jpg", "10000.jpg"}) EXPECT_FALSE(fs::exists(folder.Path() + "/" + gone));
  for (const char* kept : {"frame10001.bmp", "10001.jpg", "0.bmp", "4.bmp", "x.jpg"}) EXPECT_TRUE(fs::exists(folder.Path() + "/" + kept));
  EXPECT_EQ(folder.FrameFile(12), folder.Path() + "/frame12.bmp");
  EXPECT_EQ(folder.StillFile(3), folder.Path() + "/3.bmp");
  fs::remove_all(root);
}

TEST(FrameFolder, ACaptureThatWouldNotFitTheFreeSpaceIsRefusedBeforeItStarts) {
  const TFrameFolder folder(fs::temp_directory_path().string());
  const std::optional<uint64_t> free = folder.FreeBytes();
  ASSERT_TRUE(free.has_value());
  // A 3 x 2 frame: rows of 9 bytes padded to 12.
  EXPECT_EQ(FrameFileBytes(3, 2), 54u + 24u);
  // 8192 * 3 bytes is already a multiple of 4, so no padding is added.
  EXPECT_EQ(FrameFileBytes(8192, 8192), 54u + 8192u * 8192u * 3u);
  EXPECT_EQ(folder.CheckSpaceFor(10, 64, 48), std::nullopt);
  // 500 frames of 65535 x 65535: 6.4 TB, more than this disk holds.
  const std::optional<std::string> refusal = folder.CheckSpaceFor(500, 65535, 65535);
  ASSERT_TRUE(refusal.has_value());
  // rfind(..., 0) == 0 checks that the text starts with this prefix; the free amount after it
  // depends on the machine.
  EXPECT_EQ(refusal->rfind("the 500 frame files of 65535x65535 need 6442.4 GB in " + folder.Path() + ", which has ", 0),
            0u)
      << *refusal;
  EXPECT_NE(refusal->find(" GB free"), std::string::npos) << *refusal;
  // A folder the system cannot tell about is not refused.
  EXPECT_EQ(TFrameFolder("/no/such/folder").CheckSpaceFor(500, 65535, 65535), std::nullopt);
}

TEST(FrameFolder, DefaultIsTempBesideTheExecutable) {
  // The test binary's folder is writable, so no fallback is needed.
  EXPECT_EQ(DefaultFrameFolder().Path(), ExecutableFolder() + "/temp");
}

TEST(StretchBitmap, AveragesAreasAndKeepsTheFormat) {
  // Black and white columns halve into mid grey.
  TBitmap bitmap(4, 2, pf24bit);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) bitmap.SetPixel(x, y, x % 2 ? clWhite : clBlack);
  }
  // Each pair of black and white columns averages to about half of 255.
  StretchBitmap(bitmap, 2, 1);
  ASSERT_EQ(bitmap.Width(), 2);
  ASSERT_EQ(bitmap.Height(), 1);
  EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
  for (int x = 0; x < 2; ++x) {
    const TColor c = bitmap.Pixel(x, 0);
    EXPECT_NEAR(int(c & 0xFF), 127, 1);
    // Two different colour bytes of the TColor are checked, so both ends of the colour are
    // averaged and not just one channel.
    EXPECT_NEAR(int((c >> 16) & 0xFF), 127, 1);
  }

  TBitmap frame(160, 90, pf24bit), thumbnail;
  MakeThumbnail(frame, thumbnail);
  // A 160 x 90 frame still gives an 80 x 60 thumbnail here, so the thumbnail does not follow the
  // frame's shape.
  EXPECT_EQ(thumbnail.Width(), 80);
  EXPECT_EQ(thumbnail.Height(), 60);
  EXPECT_EQ(frame.Width(), 160);  // the frame itself is left alone
}

}  // namespace
