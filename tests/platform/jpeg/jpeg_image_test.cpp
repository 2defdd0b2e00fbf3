/*
 * Tests the JPEG image class. A synthetic 24-bit picture is encoded through Assign, saved to
 * bytes, loaded back and compared by PSNR, and the saved stream is inspected by searching for JPEG
 * markers. Further tests cover non-24-bit sources, empty images, damaged input that must throw
 * while leaving the previous picture in place, and loading .jpg and .JPEG files through the
 * generic picture class.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/jpeg/jpeg_image.h"
#include "platform/picture.h"
#include "platform/stream.h"

namespace {

// A picture with smooth gradients, hard edges and an odd width, so rows
// carry padding.
std::unique_ptr<TBitmap> TestPicture(int width = 97, int height = 61) {
  auto picture = std::make_unique<TBitmap>(width, height, pf24bit);
  TBitmap& b = *picture;
  for (int y = 0; y < height; ++y) {
    auto* row = static_cast<uint8_t*>(b.ScanLine(y));
    for (int x = 0; x < width; ++x) {
      // For the default 97 × 61 picture the box spans x 33..63 and y 21..39: a flat block with
      // hard edges against the gradients.
      const bool box = x > width / 3 && x < width * 2 / 3 && y > height / 3 && y < height * 2 / 3;
      row[3 * x + 0] = box ? 20 : static_cast<uint8_t>(x * 255 / width);
      row[3 * x + 1] = box ? 220 : static_cast<uint8_t>(y * 255 / height);
      // x + y is always below width + height, so this channel stays within 64..190 and never
      // overflows a byte.
      row[3 * x + 2] = box ? 40 : static_cast<uint8_t>((x + y) * 127 / (width + height) + 64);
    }
  }
  return picture;
}

double Psnr(TBitmap& a, TBitmap& b) {
  double error = 0;
  for (int y = 0; y < a.Height(); ++y) {
    const auto* ra = static_cast<const uint8_t*>(a.ScanLine(y));
    const auto* rb = static_cast<const uint8_t*>(b.ScanLine(y));
    // Only the width × 3 pixel bytes of each row are compared, so row padding is ignored; both
    // bitmaps must be 24-bit and the same size.
    for (int i = 0; i < a.Width() * 3; ++i) error += (ra[i] - rb[i]) * (ra[i] - rb[i]);
  }
  const double mse = error / (a.Width() * a.Height() * 3.0);
  // Identical images give zero error, and the log would divide by zero, so a fixed 99 dB is
  // returned instead. Otherwise mse 1, for example, gives 10·log10(65025) ≈ 48.1 dB.
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

std::vector<uint8_t> SavedBytes(TJPEGImage& jpeg) {
  TMemoryStream stream;
  jpeg.SaveToStream(&stream);
  std::vector<uint8_t> bytes(static_cast<size_t>(stream.Size()));
  stream.SetPosition(0);
  stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

void Load(TJPEGImage& jpeg, const std::vector<uint8_t>& bytes) {
  TMemoryStream stream;
  // WriteBuffer is skipped for an empty vector, whose data() may be null.
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  stream.SetPosition(0);
  jpeg.LoadFromStream(&stream);
}

// Offset of the first marker `code` (0xFF code) in a JPEG stream, or npos.
size_t FindMarker(const std::vector<uint8_t>& bytes, uint8_t code) {
  // Scans byte by byte and returns the first match, wherever it occurs in the stream.
  for (size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == code) return i;
  return std::string::npos;
}

TEST(JPEGImageTest, RoundTripKeepsSizeAndQuality90Fidelity) {
  std::unique_ptr<TBitmap> original = TestPicture();
  TJPEGImage jpeg;
  jpeg.Assign(original.get());
  EXPECT_EQ(jpeg.Width(), 97);
  EXPECT_EQ(jpeg.Height(), 61);
  const std::vector<uint8_t> bytes = SavedBytes(jpeg);

  TJPEGImage loaded;
  Load(loaded, bytes);
  TBitmap decoded;
  decoded.Assign(&loaded);
  ASSERT_EQ(decoded.Width(), 97);
  ASSERT_EQ(decoded.Height(), 61);
  EXPECT_EQ(decoded.PixelFormat(), pf24bit);
  EXPECT_GE(Psnr(*original, decoded), 30.0);  // 31.5 dB measured; sharp colour edges lose most

  // Baseline (SOF0, no progressive SOF2), three colour components, and the
  // quantiser of quality 90: the luminance table's first entry 16 scaled to 20%.
  const size_t sof = FindMarker(bytes, 0xC0);
  ASSERT_NE(sof, std::string::npos);
  EXPECT_EQ(FindMarker(bytes, 0xC2), std::string::npos);
  // In an SOF segment the component count follows the 2-byte marker, 2-byte length, 1-byte
  // precision and 2-byte height and width, so it sits at offset 9.
  EXPECT_EQ(bytes[sof + 9], 3);
  const size_t dqt = FindMarker(bytes, 0xDB);
  ASSERT_NE(dqt, std::string::npos);
  // Offset 5 skips the marker, the length and the table id byte, landing on the first quantiser
  // entry.
  EXPECT_EQ(bytes[dqt + 5], 3);

  // A loaded image saves the bytes it read, not a second generation.
  EXPECT_EQ(SavedBytes(loaded), bytes);
}

TEST(JPEGImageTest, AnyBitmapFormatIsEncodedAsColour) {
  TBitmap grey(16, 8, pf8bit);
  TJPEGImage jpeg;
  jpeg.Assign(&grey);
  TJPEGImage loaded;
  Load(loaded, SavedBytes(jpeg));
  EXPECT_EQ(loaded.Width(), 16);
  EXPECT_EQ(loaded.Bitmap()->PixelFormat(), pf24bit);

  TJPEGImage empty;
  // An image with no picture saves zero bytes rather than throwing.
  EXPECT_TRUE(SavedBytes(empty).empty());
  // Resizing an encoded image is refused.
  EXPECT_THROW(jpeg.SetWidth(3), EInvalidGraphicOperation);
}

TEST(JPEGImageTest, DamagedDataRaisesAndKeepsThePicture) {
  std::unique_ptr<TBitmap> original = TestPicture(64, 48);
  TJPEGImage source;
  source.Assign(original.get());
  const std::vector<uint8_t> good = SavedBytes(source);

  std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  std::vector<uint8_t> no_size = good;
  const size_t sof = FindMarker(good, 0xC0);
  no_size[sof + 5] = no_size[sof + 6] = no_size[sof + 7] = no_size[sof + 8] = 0;  // height and width 0
  std::vector<uint8_t> broken_scan = good;
  // Fills scan data with 0xFF from 20 bytes past the SOS marker up to, but not including, the
  // stream's final two bytes.
  for (size_t i = FindMarker(good, 0xDA) + 20; i < good.size() - 2; ++i) broken_scan[i] = 0xFF;
  const std::string gif = "GIF89a not a jpeg";
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"not a JPEG", std::vector<uint8_t>(gif.begin(), gif.end())},
      {"truncated", truncated},
      {"zero size", no_size},
      {"broken scan data", broken_scan},
      {"only the start marker", {0xFF, 0xD8}},
  };
  // Each case starts from a good image, so the test can check that a failed load keeps it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TJPEGImage jpeg;
    Load(jpeg, good);
    try {
      Load(jpeg, c.bytes);
      ADD_FAILURE() << "damaged data loaded";
    } catch (const EInvalidGraphic& e) {
      // rfind at position 0 can only match at the start, so this checks the message begins with
      // the prefix; the size check then requires text beyond its 12 characters.
      EXPECT_EQ(std::string(e.what()).rfind("JPEG error: ", 0), 0u) << e.what();
      EXPECT_GT(std::string(e.what()).size(), 12u);
    }
    // After the failure, the earlier picture and the bytes it saves must be unchanged.
    EXPECT_EQ(jpeg.Width(), 64);
    EXPECT_EQ(SavedBytes(jpeg), good);
  }
}

TEST(JPEGImageTest, PictureLoadsJpgAndJpegFiles) {
  std::unique_ptr<TBitmap> original = TestPicture(20, 10);
  TJPEGImage jpeg;
  jpeg.Assign(original.get());
  const auto dir = std::filesystem::temp_directory_path();
  // The two names differ in extension spelling and case; both must make TPicture pick the JPEG
  // class.
  for (const char* name : {"vaglo-jpeg-test.jpg", "vaglo-jpeg-test.JPEG"}) {
    SCOPED_TRACE(name);
    const std::string path = (dir / name).string();
    jpeg.SaveToFile(path);
    TPicture picture;
    picture.LoadFromFile(path);
    EXPECT_NE(dynamic_cast<TJPEGImage*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 20);
    EXPECT_EQ(picture.Height(), 10);
    // Removes the file, so repeated runs start without it.
    std::remove(path.c_str());
  }
}

}  // namespace
