/*
 * Checks that TGifStreamWriter, fed copies of frames one at a time into a stream that already
 * holds other bytes, ends up after Finish with exactly the bytes that saving the whole TGIFImage
 * gives with the same compression settings, and that giflib decodes the saved file with the
 * expected frame count. A second test expects Finish with no frames to throw GIFException and
 * leave the stream empty.
 */
#include "gif/gif_stream_writer.h"

#include <gtest/gtest.h>

#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_sub_image.h"
#include "gif_test_support.h"
#include "giflib_oracle.h"
#include "platform/gif_exception.h"

namespace {

struct FrameSpec {
  int left, top, width, height, colours;
  bool control;  // a graphic control extension (needs GIF89a)
};

// Frames written one by one give the bytes the image saves with the same
// settings: the header is rewritten when a later frame widens the screen,
// deepens the tables or needs a later version.
TEST(GifStreamWriter, WritesWhatTheImageSaves) {
  struct Case {
    const char* name;
    std::vector<FrameSpec> frames;
    TGifEncodeSettings settings;
  };
  // In "wider and deeper later" the second frame reaches 3+10 by 2+9, that is 13x11, beyond the
  // first frame's 6x4, and needs 200 colours against 2; in "89a only later" only the second frame
  // carries a control extension.
  const Case cases[] = {
      {"plain", {{0, 0, 12, 9, 16, true}, {0, 0, 12, 9, 16, true}}, {}},
      {"rle", {{0, 0, 12, 9, 16, true}, {2, 1, 5, 4, 16, true}}, {cmRLE, 0}},
      {"lossy", {{0, 0, 12, 9, 256, true}, {0, 0, 12, 9, 256, true}}, {cmLZW, 40}},
      {"wider and deeper later", {{0, 0, 6, 4, 2, true}, {3, 2, 10, 9, 200, true}}, {}},
      {"89a only later", {{0, 0, 6, 4, 4, false}, {0, 0, 6, 4, 4, true}}, {}},
      {"87a", {{0, 0, 6, 4, 4, false}}, {}},
  };
  for (const Case& c : cases) {
    TGIFImage image;
    image.CompressionMethod = c.settings.Compression;
    image.LossyLevel = c.settings.LossyLevel;
    TMemoryStream streamed;
    streamed.WriteBuffer("xy", 2);  // the GIF need not start the stream
    TGifStreamWriter writer(streamed, c.settings);
    for (const FrameSpec& f : c.frames) {
      std::vector<uint8_t> pixels(size_t(f.width) * f.height);
      // The pattern (i*7 + i/5) mod colours keeps every index inside the frame's table; for
      // example i=5 with 16 colours gives (35+1) % 16 = 4.
      for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i * 7 + i / 5) % f.colours);
      TGIFSubImage* frame = AddIndexedFrame(image, f.width, f.height, f.colours, pixels);
      frame->SetFrameBounds(f.left, f.top, f.width, f.height);
      if (f.control) {
        auto* control = new TGIFGraphicControlExtension(frame);
        control->SetDelayCentiseconds(10);
        frame->ExtensionBlocks->Append(control);
      }
      // The writer gets a separate copy with no owning image, so the original frame stays in image
      // for the Save comparison.
      auto copy = std::make_unique<TGIFSubImage>(nullptr);
      copy->Assign(frame);
      writer.Add(std::move(copy));
    }
    writer.Finish();
    EXPECT_EQ(writer.FrameCount(), static_cast<int>(c.frames.size())) << c.name;
    const std::vector<uint8_t> saved = Save(image);
    const std::vector<uint8_t> written = Bytes(streamed);
    // The first two bytes are the "xy" prefix written before the writer was created.
    EXPECT_EQ(std::vector<uint8_t>(written.begin() + 2, written.end()), saved) << c.name;
    EXPECT_EQ(DecodeWithGiflib(saved).frames.size(), c.frames.size()) << c.name;
  }
}

TEST(GifStreamWriter, NoFrameIsRefusedAsAnEmptyImageIs) {
  TMemoryStream stream;
  TGifStreamWriter writer(stream, {});
  // Finish is expected to throw before any byte reaches the stream.
  EXPECT_THROW(writer.Finish(), GIFException);
  EXPECT_EQ(stream.Size(), 0);
}

}  // namespace
