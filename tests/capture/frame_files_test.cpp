/*
 * Checks that frame files written by WriteFrameFile read back through ReadFrameFile with every
 * 24-bit pixel intact, also when an old file is overwritten. JPEG files still read close to their
 * values, while truncated, fake or missing files throw. Each test works in a TempDir of its own,
 * removed with everything in it when the test ends. The pictures come from a fixed pseudo-random
 * seed, so runs are repeatable.
 */
#include "capture/frame_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
  std::string path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vaglo-frame-files-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer itself, which is why the pattern is a mutable
    // string passed by data().
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path); }
};

// Every byte different from its neighbours: a lossy step anywhere shows.
std::unique_ptr<TBitmap> NoisyPicture(int width, int height) {
  auto picture = std::make_unique<TBitmap>(width, height, pf24bit);
  uint32_t seed = 99;
  for (int y = 0; y < height; ++y) {
    auto* row = static_cast<uint8_t*>(picture->ScanLine(y));
    for (int x = 0; x < 3 * width; ++x) {
      // A linear congruential step with a fixed seed. Only the top byte is used, because the low
      // bits of such a generator repeat quickly.
      seed = seed * 1664525u + 1013904223u;
      row[x] = uint8_t(seed >> 24);
    }
  }
  return picture;
}

// Only the 3 * width pixel bytes of each row are compared, so any row padding the two bitmaps
// carry plays no part.
void ExpectSamePixels(TBitmap& a, TBitmap& b) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  ASSERT_EQ(b.PixelFormat(), pf24bit);
  for (int y = 0; y < a.Height(); ++y) {
    const auto* ra = static_cast<const uint8_t*>(a.ScanLine(y));
    const auto* rb = static_cast<const uint8_t*>(b.ScanLine(y));
    ASSERT_EQ(std::vector<uint8_t>(ra, ra + 3 * a.Width()), std::vector<uint8_t>(rb, rb + 3 * a.Width()))
        << "row " << y;
  }
}

TEST(FrameFiles, FramesComeBackBitExact) {
  TempDir dir;
  // 33 pixels make rows that need padding.
  auto frame = NoisyPicture(33, 17);
  const std::string file = dir.path + "/frame1.bmp";
  WriteFrameFile(*frame, file);
  TBitmap back;
  ReadFrameFile(file, back);
  ExpectSamePixels(*frame, back);
  // Written again over the old file: replaced, still exact.
  auto other = NoisyPicture(8, 5);
  WriteFrameFile(*other, file);
  ReadFrameFile(file, back);
  ExpectSamePixels(*other, back);
}

TEST(FrameFiles, JpegFramesStillReadAndDamagedFilesRaise) {
  TempDir dir;
  TBitmap picture(16, 8, pf24bit);
  for (int y = 0; y < 8; ++y) {
    auto* row = static_cast<uint8_t*>(picture.ScanLine(y));
    for (int x = 0; x < 48; ++x) row[x] = 200;
  }
  WriteJpegFile(picture, dir.path + "/1.jpg");
  TBitmap jpeg;
  ReadFrameFile(dir.path + "/1.jpg", jpeg);
  EXPECT_EQ(jpeg.Width(), 16);
  EXPECT_EQ(jpeg.PixelFormat(), pf24bit);
  // JPEG is lossy, so a flat 200 only has to come back within 3.
  EXPECT_NEAR(static_cast<const uint8_t*>(jpeg.ScanLine(3))[5], 200, 3);

  // A frame file cut short, one that only starts like a bitmap, and none.
  auto frame = NoisyPicture(20, 10);
  WriteFrameFile(*frame, dir.path + "/whole.bmp");
  std::ifstream in(dir.path + "/whole.bmp", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only the first half of a valid file is written back, so the header is intact but the pixels
  // run out.
  std::ofstream(dir.path + "/cut.bmp", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  std::ofstream(dir.path + "/bm.bmp", std::ios::binary) << "BM not really";
  for (const char* name : {"cut.bmp", "bm.bmp", "missing.bmp"}) {
    TBitmap damaged;
    // Any exception type is accepted; the test only requires that no damaged file reads silently.
    EXPECT_ANY_THROW(ReadFrameFile(dir.path + "/" + name, damaged)) << name;
  }
}

}  // namespace
