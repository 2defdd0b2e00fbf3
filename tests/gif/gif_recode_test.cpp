// Reading a GIF and writing it back keeps what giflib sees in it: screen,
// tables, frames with their placement and indices, and every extension.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gif/gif_image.h"
#include "platform/stream.h"
#include "tests/gif/giflib_file_oracle.h"

namespace {

namespace gf = giflib_files;

// Copies the bytes into a memory stream and rewinds it to position 0, so LoadFromStream reads from
// the first byte rather than from the end where WriteBuffer left off. The compression method is
// set after loading, so it governs only the save, and the whole saved stream comes back as bytes.
std::vector<uint8_t> Recode(const std::vector<uint8_t>& bytes, TCompressionMethod compression) {
  TMemoryStream in;
  in.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  in.SetPosition(0);
  TGIFImage image;
  image.LoadFromStream(&in);
  image.CompressionMethod = compression;
  TMemoryStream out;
  image.SaveToStream(&out);
  return {out.Memory(), out.Memory() + out.Size()};
}

void ExpectSameFile(const gf::File& expected, const gf::File& actual) {
  EXPECT_EQ(actual.width, expected.width);
  EXPECT_EQ(actual.height, expected.height);
  EXPECT_EQ(actual.background, expected.background);
  EXPECT_EQ(actual.globalMap, expected.globalMap);
  EXPECT_EQ(actual.trailingExtensions, expected.trailingExtensions);
  // ASSERT rather than EXPECT, so that when the frame counts differ the test stops before the loop
  // indexes past the end of the shorter list.
  ASSERT_EQ(actual.frames.size(), expected.frames.size());
  for (size_t i = 0; i < expected.frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const gf::Frame& e = expected.frames[i];
    const gf::Frame& a = actual.frames[i];
    EXPECT_EQ(a.left, e.left);
    EXPECT_EQ(a.top, e.top);
    EXPECT_EQ(a.width, e.width);
    EXPECT_EQ(a.height, e.height);
    EXPECT_EQ(a.interlaced, e.interlaced);
    EXPECT_EQ(a.localMap, e.localMap);
    EXPECT_EQ(a.pixels, e.pixels);
    EXPECT_EQ(a.extensions, e.extensions);
  }
}

// Each .gif in the test data directory is decoded by the giflib oracle, then recoded once with LZW
// and once with RLE, then decoded again. Both recodings must give giflib the same screen, tables,
// frames and extensions as the original.
TEST(GifRecode, GiflibReadsBackWhatOtherEncodersWrote) {
  const std::filesystem::path dir = std::filesystem::path(VAGLO_TEST_DATA) / "gif";
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // The directory may hold other files, and those are skipped.
    if (entry.path().extension() != ".gif") continue;
    const std::vector<uint8_t> original = gf::ReadFileBytes(entry.path().string());
    const gf::File expected = gf::Decode(original);
    for (TCompressionMethod compression : {cmLZW, cmRLE}) {
      SCOPED_TRACE(entry.path().filename().string() + (compression == cmLZW ? " lzw" : " rle"));
      ExpectSameFile(expected, gf::Decode(Recode(original, compression)));
    }
  }
}

TEST(GifRecode, KeepsSortFlagsAndWritesFilesWithoutAnyColourTable) {
  // One 1 x 1 frame of index 1 (clear code, 1, end code at 3 bits).
  const std::vector<uint8_t> frame = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0};
  const std::vector<uint8_t> twoColours = {0, 0, 0, 255, 255, 255};
  struct Case {
    const char* name;
    uint8_t screenFlags;  // 0x80 global table, 0x08 sorted
    uint8_t frameFlags;   // 0x80 local table, 0x20 sorted
  };
  const Case cases[] = {
      {"sorted global table", 0x88, 0x00},
      {"sorted local table", 0x00, 0xA0},
      {"no colour table at all", 0x00, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The 6-byte signature plus the 7-byte screen descriptor take 13 bytes: width 1, height 1,
    // packed flags, background 0, aspect 0.
    std::vector<uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, c.screenFlags, 0, 0};
    // Table flag 0x80 with size bits 0 means 2 entries, which is 6 bytes placed right after the
    // 13-byte header.
    if (c.screenFlags & 0x80) bytes.insert(bytes.end(), twoColours.begin(), twoColours.end());
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    // The frame is 15 bytes: 0x2C, four 16-bit fields, then the packed flags at offset 9, which is
    // 15 - 6 from the end.
    bytes[bytes.size() - 6] = c.frameFlags;
    // The five bytes before the end are the code size byte 2 and the data sub-block, so a local
    // table goes between the flags and the code size.
    if (c.frameFlags & 0x80) bytes.insert(bytes.end() - 5, twoColours.begin(), twoColours.end());
    bytes.push_back(0x3B);
    const std::vector<uint8_t> out = Recode(bytes, cmLZW);
    // Byte 10 is the screen's packed field, and mask 0x88 keeps only the table flag and the sorted
    // flag.
    EXPECT_EQ(out[10] & 0x88, c.screenFlags & 0x88);
    // The image descriptor follows the header at 13, or at 19 when a 2-entry global table was
    // written.
    const size_t descriptor = 13 + ((c.screenFlags & 0x80) ? 6 : 0);
    ASSERT_EQ(out[descriptor], 0x2C);
    EXPECT_EQ(out[descriptor + 9] & 0xA0, c.frameFlags & 0xA0);
    // Reloading the written bytes shows the file still decodes, including the case with no colour
    // table anywhere.
    TMemoryStream in;
    in.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
    in.SetPosition(0);
    TGIFImage back;
    back.LoadFromStream(&in);
    ASSERT_EQ(back.Frames->ItemCount(), 1);
    EXPECT_EQ(back.Frames->Frame(0)->IndexAt(0, 0), 1);
  }
}

// The extensions cover application (0xFF), graphic control (0xF9), comment (0xFE), plain text
// (0x01) and several application blocks with different identifiers. The comment's first sub-block
// is a full 255 bytes.
TEST(GifRecode, KeepsEveryKindOfExtension) {
  gf::File file;
  file.gif89 = true;
  file.width = 6;
  file.height = 4;
  file.globalMap = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  gf::Frame frame;
  frame.width = 6;
  frame.height = 4;
  frame.pixels = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
  frame.extensions = {
      {0xFF, {{'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'}, {1, 5, 0}}},
      {0xF9, {{0x09, 10, 0, 3}}},
      {0xFE, {std::vector<uint8_t>(255, 'x'), {'y', 'z'}}},
      {0x01, {{0, 0, 0, 0, 6, 0, 4, 0, 1, 1, 1, 0}, {'t', 'e', 'x', 't'}}},
      {0xFF, {{'A', 'N', 'I', 'M', 'E', 'X', 'T', 'S', '1', '.', '0'}, {1, 0, 0}}},
      {0xFF, {{'V', 'E', 'N', 'D', 'O', 'R', '0', '0', 'a', 'b', 'c'}, {9, 8, 7}, {6}}},
  };
  file.frames.push_back(frame);
  // The oracle writes the input. Both sides are compared through giflib's decoding, so only what
  // giflib sees has to match.
  const std::vector<uint8_t> original = gf::Encode(file);
  ExpectSameFile(gf::Decode(original), gf::Decode(Recode(original, cmLZW)));
}

}  // namespace
