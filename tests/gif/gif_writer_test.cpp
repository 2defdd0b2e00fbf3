/*
 * Tests the sub-block writer and the image saver. TGIFWriter is checked for cutting data into
 * sub-blocks of at most 255 bytes and for refusing reads and seeks. TGIFImage saving is checked
 * for refusing an image without frames, for the exact bytes of a 2x1 image with an optional loop
 * and graphic control extension, and for colour table padding. Further tests cover frames without
 * pixels, long comment lines, progress reports, and a giflib decode of a three-frame animation.
 */
#include "gif/gif_writer.h"

#include <gtest/gtest.h>

#include "gif/gif_app_extensions.h"
#include "gif/gif_extensions.h"
#include "gif_test_support.h"
#include "giflib_oracle.h"
#include "platform/gif_exception.h"

namespace {

// Counts the writes that reach it.
class CountingStream : public TMemoryStream {
 public:
  // Each count is recorded before the bytes are stored, so a test can check that one write happens
  // per sub-block.
  int64_t Write(const void* buffer, int64_t count) override {
    writeSizes.push_back(count);
    return TMemoryStream::Write(buffer, count);
  }
  std::vector<int64_t> writeSizes;
};

TEST(GifWriter, CutsBytesIntoSubBlocks) {
  struct Case {
    int bytes;
    std::vector<int> blocks;
  } cases[] = {{0, {}}, {1, {1}}, {255, {255}}, {256, {255, 1}}, {600, {255, 255, 90}}};
  for (const Case& c : cases) {
    CountingStream target;
    {
      TGIFWriter writer(target);
      std::vector<uint8_t> data(static_cast<size_t>(c.bytes), 0xAB);
      // Mixed write sizes and single bytes must give the same blocks.
      size_t i = 0;
      // For 256 bytes this makes two writes of 100 and then 56 single PutByte calls, which must
      // still come out as blocks of 255 and 1.
      for (; i + 100 <= data.size(); i += 100) writer.Write(data.data() + i, 100);
      for (; i < data.size(); ++i) writer.PutByte(data[i]);
    }
    std::vector<int> blocks;
    const std::vector<uint8_t> out = Bytes(target);
    // Each length byte is followed by that many data bytes, so the next length sits at pos + 1 +
    // out[pos].
    for (size_t pos = 0; pos < out.size(); pos += 1 + out[pos]) blocks.push_back(out[pos]);
    EXPECT_EQ(blocks, c.blocks) << c.bytes;
    // One write per sub-block.
    EXPECT_EQ(target.writeSizes.size(), c.blocks.size()) << c.bytes;
  }
}

TEST(GifWriter, RefusesReadingAndPositioning) {
  TMemoryStream target;
  TGIFWriter writer(target);
  uint8_t b = 0;
  // Read, Seek and the base-class Write, reached through the qualified call, are each expected to
  // throw with the message "Invalid stream operation".
  for (auto op : std::vector<std::function<void()>>{
           [&] { writer.Read(&b, 1); }, [&] { writer.Seek(0, soBeginning); },
           [&] { writer.TGIFStream::Write(&b, 1); }}) {
    try {
      op();
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Invalid stream operation");
    }
  }
}

TEST(GifImageWriter, RefusesAnImageWithoutFramesAndWritesNothing) {
  TGIFImage image;
  TMemoryStream stream;
  try {
    image.SaveToStream(&stream);
    FAIL() << "no error";
  } catch (const GIFException& e) {
    // An image without frames is expected to fail with this message and leave the stream empty.
    EXPECT_STREQ(e.what(), "Unsupported GIF version");
  }
  EXPECT_EQ(stream.Size(), 0);
}

// Expected GIF87a file for a 2x1 image: header, a 2x1 screen with no global table, an image
// descriptor whose flag 0x80 marks a local table of two entries (black and white), then the
// minimum code size 2, one two-byte data sub-block, its zero terminator and the trailer.
std::vector<uint8_t> TwoPixelFile() {
  std::vector<uint8_t> f;
  Append(f, "GIF87a");
  Append(f, {0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00});
  Append(f, {0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x80});
  Append(f, {0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF});
  Append(f, {0x02, 0x02, 0x44, 0x0A, 0x00});
  Append(f, {0x3B});
  return f;
}

TEST(GifImageWriter, WritesTheKnownBytesOfSmallImages) {
  const std::vector<uint8_t> loop = [] {
    std::vector<uint8_t> b = {0x21, 0xFF, 0x0B};
    Append(b, "NETSCAPE2.0");
    Append(b, {0x03, 0x01, 0x00, 0x00, 0x00});
    return b;
  }();
  struct Case {
    const char* name;
    bool loop, control, transparent;
    std::vector<uint8_t> frameStart;
  } cases[] = {
      {"plain", false, false, false, {}},
      {"loop and delay", true, true, false, {0x21, 0xF9, 0x04, 0x00, 0x19, 0x00, 0x00, 0x00}},
      {"transparent", true, true, true, {0x21, 0xF9, 0x04, 0x01, 0x19, 0x00, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    TGIFImage image;
    TGIFSubImage* frame = AddIndexedFrame(image, 2, 1, 2, {0, 1});
    if (c.loop) frame->ExtensionBlocks->Append(new TGIFAppExtNSLoop(frame));
    if (c.control) {
      auto* gce = new TGIFGraphicControlExtension(frame);
      gce->SetDelayCentiseconds(25);
      if (c.transparent) {
        gce->SetTransparentFlag(true);
        gce->SetTransparentIndex(1);
      }
      frame->ExtensionBlocks->Append(gce);
    }
    std::vector<uint8_t> expected = TwoPixelFile();
    // Any extension makes the file GIF89a, so byte 4 becomes '9'; the extensions go at offset 13,
    // right after the 6-byte header and 7-byte screen descriptor, because there is no global
    // table.
    if (c.loop || c.control) {
      expected[4] = '9';
      std::vector<uint8_t> extensions = c.loop ? loop : std::vector<uint8_t>{};
      extensions.insert(extensions.end(), c.frameStart.begin(), c.frameStart.end());
      expected.insert(expected.begin() + 13, extensions.begin(), extensions.end());
    }
    EXPECT_EQ(Save(image), expected) << c.name;
  }
}

TEST(GifImageWriter, PadsColorTablesToAPowerOfTwo) {
  struct Case {
    int entries, written, sizeField;
  } cases[] = {{1, 2, 0}, {2, 2, 0}, {3, 4, 1}, {16, 16, 3}, {17, 32, 4}, {200, 256, 7}, {256, 256, 7}};
  for (const Case& c : cases) {
    TGIFImage image;
    TGIFSubImage* frame = AddIndexedFrame(image, 1, 1, c.entries, {0});
    const std::vector<uint8_t> bytes = Save(image);
    EXPECT_EQ(frame->Descriptor.DescriptorFlags, 0x80 | c.sizeField) << c.entries;
    // Header, descriptor, table, then the minimum code size byte.
    const size_t tableEnd = 13 + 10 + static_cast<size_t>(c.written) * 3;
    ASSERT_GT(bytes.size(), tableEnd) << c.entries;
    EXPECT_EQ(bytes[tableEnd], std::max(2, frame->LocalColorMap->DepthBits())) << c.entries;
    // Entries past the real colours must be written as zeros.
    for (size_t i = 13 + 10 + static_cast<size_t>(c.entries) * 3; i < tableEnd; ++i)
      ASSERT_EQ(bytes[i], 0) << c.entries << " padding byte " << i;
  }
}

// The second frame has no bounds and no pixels, so only its comment extension is expected before
// the trailer: 0x21 0xFE, a 3-byte sub-block holding "end", its terminator, then 0x3B.
TEST(GifImageWriter, WritesOnlyTheExtensionsOfAFrameWithoutPixels) {
  TGIFImage image;
  AddIndexedFrame(image, 2, 1, 2, {0, 1});
  auto* tail = new TGIFSubImage(&image);
  auto* comment = new TGIFCommentExtension(tail);
  comment->CommentLines = {"end"};
  tail->ExtensionBlocks->Append(comment);
  image.AddFrame(tail);
  const std::vector<uint8_t> bytes = Save(image);
  std::vector<uint8_t> expectedTail = {0x21, 0xFE, 0x03};
  Append(expectedTail, "end");
  Append(expectedTail, {0x00, 0x3B});
  ASSERT_GE(bytes.size(), expectedTail.size());
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - expectedTail.size(), bytes.end()), expectedTail);
}

TEST(GifImageWriter, CutsLongCommentLinesIntoSubBlocks) {
  TGIFImage image;
  TGIFSubImage* frame = AddIndexedFrame(image, 1, 1, 2, {0});
  auto* comment = new TGIFCommentExtension(frame);
  comment->CommentLines = {std::string(300, 'c'), "", "x"};
  frame->ExtensionBlocks->Append(comment);
  TMemoryStream stream;
  comment->WriteTo(&stream);
  const std::vector<uint8_t> bytes = Bytes(stream);
  // The 300-character line becomes sub-blocks of 255 and 45, the empty line adds nothing, and "x"
  // adds a 1-byte block: 2 label bytes plus 256, 46 and 2 data-block bytes plus the terminator.
  ASSERT_EQ(bytes.size(), 2 + 1 + 255 + 1 + 45 + 1 + 1 + 1u);
  EXPECT_EQ(bytes[2], 255);
  EXPECT_EQ(bytes[3 + 255], 45);
  EXPECT_EQ(bytes[3 + 255 + 1 + 45], 1);
  EXPECT_EQ(bytes.back(), 0);

  stream.SetPosition(0);
  TGIFCommentExtension readBack(frame);
  readBack.ReadFrom(&stream);
  // Reading back yields one line per sub-block, so the long line comes back split and the empty
  // line is gone.
  EXPECT_EQ(readBack.CommentLines,
            (std::vector<std::string>{std::string(255, 'c'), std::string(45, 'c'), "x"}));
}

TEST(GifImageWriter, ReportsSavingProgressAroundTheFrames) {
  TGIFImage image;
  AddIndexedFrame(image, 2, 1, 2, {0, 1});
  AddIndexedFrame(image, 2, 1, 2, {1, 0});
  std::vector<std::pair<int, int>> stages;
  image.OnProgress = [&](TObject*, TProgressStage stage, uint8_t percent, bool, const TRect&,
                         const std::string& message) {
    EXPECT_EQ(message, "Saving...");
    stages.push_back({stage, percent});
  };
  Save(image);
  // With two frames, the per cent value after each frame is 50 and then 100, between a start at 0
  // and an end at 100.
  EXPECT_EQ(stages, (std::vector<std::pair<int, int>>{
                        {psStarting, 0}, {psRunning, 50}, {psRunning, 100}, {psEnding, 100}}));

  // An error ends the stage at 0 per cent.
  image.Frames->Frame(1)->Pixels[0] = 7;
  stages.clear();
  // Index 7 lies outside the two-entry table and is expected to make the save throw.
  EXPECT_THROW(Save(image), GIFException);
  EXPECT_EQ(stages.back(), std::make_pair(int(psEnding), 0));
}

TEST(GifImageWriter, GiflibReadsAnAnimationWithItsExtensions) {
  TGIFImage image;
  const int delays[] = {10, 25, 300};
  for (int i = 0; i < 3; ++i) {
    // Each 4x3 frame is filled with its own index, so decoded pixels show which frame they came
    // from.
    TGIFSubImage* frame = AddIndexedFrame(image, 4, 3, 4, std::vector<uint8_t>(12, uint8_t(i)));
    if (i == 0) {
      auto* loop = new TGIFAppExtNSLoop(frame);
      loop->RepeatCount = 3;
      frame->ExtensionBlocks->Append(loop);
    }
    auto* gce = new TGIFGraphicControlExtension(frame);
    gce->SetDelayCentiseconds(static_cast<uint16_t>(delays[i]));
    gce->SetFrameDisposal(disposeToBackground);
    if (i == 2) {
      gce->SetTransparentFlag(true);
      gce->SetTransparentIndex(3);
    }
    frame->ExtensionBlocks->Append(gce);
  }
  const GiflibImage decoded = DecodeWithGiflib(Save(image));
  EXPECT_EQ(decoded.width, 4);
  EXPECT_EQ(decoded.height, 3);
  EXPECT_EQ(decoded.loopCount, 3);
  ASSERT_EQ(decoded.frames.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(decoded.frames[i].delay, delays[i]);
    // disposeToBackground is reported by giflib as disposal mode 2.
    EXPECT_EQ(decoded.frames[i].disposal, 2);
    // giflib gives -1 for a frame without a transparent colour.
    EXPECT_EQ(decoded.frames[i].transparent, i == 2 ? 3 : -1);
    EXPECT_EQ(decoded.frames[i].pixels, std::vector<uint8_t>(12, uint8_t(i)));
    EXPECT_EQ(decoded.frames[i].localColors.size(), 4u);
  }
}

}  // namespace
