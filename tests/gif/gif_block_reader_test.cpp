// The block readers on well-formed and damaged input.
#include <gtest/gtest.h>

#include "gif/gif_app_extensions.h"
#include "gif/gif_extensions.h"
#include "gif/gif_registries.h"
#include "gif_test_support.h"
#include "platform/gif_exception.h"

namespace {

// Runs f and returns the message of the GIFException it throws, or an empty string when f
// finishes; exceptions of other types pass through to the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const GIFException& e) {
    return e.what();
  }
  return "";
}

// A six-byte signature followed by the logical screen descriptor: width and height low byte first,
// the packed flags, then zero background-index and aspect bytes.
std::vector<uint8_t> Header(const char* signature, int width, int height, int flags) {
  std::vector<uint8_t> b;
  Append(b, signature);
  Append(b, {width & 0xFF, width >> 8, height & 0xFF, height >> 8, flags, 0, 0});
  return b;
}

TEST(GifBlockReader, ReadsTheHeaderAtTheStartOrFourBytesLate) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string error;
  } cases[] = {
      {"plain", Header("GIF89a", 3, 2, 0), ""},
      {"any case, any version", Header("gif12x", 3, 2, 0), ""},
      {"four bytes late", [] {
         auto b = Bytes({1, 2, 3, 4});
         auto h = Header("GIF87a", 3, 2, 0);
         b.insert(b.end(), h.begin(), h.end());
         return b;
       }(), ""},
      {"two bytes late", [] {
         auto b = Bytes({1, 2});
         auto h = Header("GIF87a", 3, 2, 0);
         b.insert(b.end(), h.begin(), h.end());
         return b;
       }(), "Invalid GIF signature"},
      {"short descriptor", Bytes({'G', 'I', 'F', '8', '9', 'a', 3, 0}), "Premature end of data"},
      {"short global table", [] {
         // Flags 0x81 set the global table bit with size field 1, which means 2^(1+1) = 4 entries
         // of three bytes, or 12 bytes; only six arrive.
         auto b = Header("GIF89a", 3, 2, 0x81);  // 4 entries announced
         Append(b, {1, 2, 3, 4, 5, 6});
         return b;
       }(), "Premature end of data"},
  };
  for (const Case& c : cases) {
    TGIFImage image;
    TMemoryStream stream;
    Load(stream, c.bytes);
    // Reading goes through the image's screen header, and in the good cases the 3 × 2 screen must
    // come through whatever precedes the signature.
    EXPECT_EQ(ErrorOf([&] { image.ScreenHeader->ReadFrom(&stream); }), c.error) << c.name;
    if (c.error.empty()) {
      EXPECT_EQ(image.ScreenHeader->ScreenDescriptor.LogicalWidth, 3) << c.name;
      EXPECT_EQ(image.ScreenHeader->ScreenDescriptor.LogicalHeight, 2) << c.name;
    }
  }
}

TEST(GifBlockReader, ReadsTheGlobalTableThatTheFlagsAnnounce) {
  // Entry 3 is the last three of the twelve bytes 0 to 11, namely 9, 10 and 11.
  auto bytes = Header("GIF89a", 1, 1, 0x81);
  for (int i = 0; i < 12; ++i) bytes.push_back(uint8_t(i));
  TGIFImage image;
  TMemoryStream stream;
  Load(stream, bytes);
  image.ScreenHeader->ReadFrom(&stream);
  ASSERT_EQ(image.GlobalColorMap()->EntryCount, 4);
  EXPECT_EQ(image.GlobalColorMap()->ColorAt(3), RGB(9, 10, 11));
}

TEST(GifBlockReader, FillsAZeroSizedDescriptorFromTheScreen) {
  TGIFImage image;
  WarningLog log;
  log.Attach(image);
  image.ScreenHeader->ScreenDescriptor.LogicalWidth = 100;
  image.ScreenHeader->ScreenDescriptor.LogicalHeight = 80;
  TGIFSubImage frame(&image);
  TMemoryStream stream;
  // Separator 0x2C, left 1, top 2, width 0, height 5, and flags 0x80 for a local table of 2^(0+1)
  // = 2 entries, followed by its six bytes.
  Load(stream, Bytes({0x2C, 1, 0, 2, 0, 0, 0, 5, 0, 0x80, 1, 2, 3, 4, 5, 6}));
  frame.ReadDescriptor(&stream);
  // A zero width alone is enough: both dimensions come from the 100 × 80 screen, the height of 5
  // is dropped, and the position is kept.
  EXPECT_EQ(frame.ImageWidth(), 100);
  EXPECT_EQ(frame.ImageHeight(), 80);
  EXPECT_EQ(frame.ImageLeft(), 1);
  EXPECT_EQ(frame.LocalColorMap->EntryCount, 2);
  // The reader only logs this one warning and carries on.
  EXPECT_EQ(log.messages, std::vector<std::string>{"Image exceeds Logical Screen size"});
}

// An extension block as bytes, read by a fresh extension of the class the registry resolves.
struct ReadResult {
  std::string error;
  std::vector<std::string> warnings;
  std::unique_ptr<TGIFExtension> extension;
};

// The resolver reads the label at offset 1 and must leave the stream there. The stream then goes
// back to 0 so that the extension reads its own introducer. A null class is reported as the error
// "no class", without reading.
ReadResult ReadExtension(const std::vector<uint8_t>& bytes, TGIFSubImage* frame) {
  ReadResult result;
  TMemoryStream stream;
  Load(stream, bytes);
  stream.SetPosition(1);
  TGIFExtensionClassRef cls = ClassForStream(&stream);
  EXPECT_EQ(stream.Position(), 1) << "the stream goes back after resolving";
  stream.SetPosition(0);
  if (cls == nullptr) {
    result.error = "no class";
    return result;
  }
  result.extension.reset(cls->Create(frame));
  result.error = ErrorOf([&] { result.extension->ReadFrom(&stream); });
  return result;
}

// Introducer 0x21, application label 0xFF, the given block size, the identity bytes, then the
// payload as written. Size and identity length are not checked against each other, so damaged
// blocks can be built.
std::vector<uint8_t> AppBlock(int size, const std::string& id, std::initializer_list<int> payload) {
  std::vector<uint8_t> b = {0x21, 0xFF, uint8_t(size)};
  Append(b, id);
  Append(b, payload);
  return b;
}

TEST(GifBlockReader, ResolvesAndReadsApplicationExtensions) {
  TGIFImage image;
  TGIFSubImage frame(&image);

  // A sub-block of 3 holds id 1 and a loop count of 5, low byte first. A sub-block of 5 holds id 2
  // and four bytes read little-endian as 0x04030201. The terminator follows.
  auto loop = ReadExtension(AppBlock(11, "NETSCAPE2.0", {3, 1, 5, 0, 5, 2, 1, 2, 3, 4, 0}), &frame);
  ASSERT_EQ(loop.error, "");
  auto* ns = dynamic_cast<TGIFAppExtNSLoop*>(loop.extension.get());
  ASSERT_NE(ns, nullptr);
  EXPECT_EQ(ns->RepeatCount, 5);
  EXPECT_EQ(ns->BufferSizeHint, 0x04030201u);

  // ANIMEXTS1.0 reads as a loop block and keeps its identity when written back.
  const auto animexts = AppBlock(11, "ANIMEXTS1.0", {3, 1, 0, 0, 0});
  auto anim = ReadExtension(animexts, &frame);
  ASSERT_NE(dynamic_cast<TGIFAppExtNSLoop*>(anim.extension.get()), nullptr);
  TMemoryStream out;
  // Writing the block back gives the same bytes, identity included.
  anim.extension->WriteTo(&out);
  EXPECT_EQ(Bytes(out), animexts);

  // Block size 10: a 10-byte identity, kept as raw blocks, written back with block size 11.
  auto ten = ReadExtension(AppBlock(10, "ABCDEFGHIJ", {2, 7, 8, 0}), &frame);
  ASSERT_EQ(ten.error, "");
  auto* unknown = dynamic_cast<TGIFUnknownAppExtension*>(ten.extension.get());
  ASSERT_NE(unknown, nullptr);
  // The eleventh identity byte, which the size-10 block lacked, is stored as zero.
  EXPECT_EQ(unknown->ApplicationId[10], 0);
  ASSERT_EQ(unknown->DataBlocks.size(), 1u);
  EXPECT_EQ(unknown->DataBlocks[0]->BlockData, Bytes({7, 8}));
  out.SetSize(0);
  unknown->WriteTo(&out);
  std::vector<uint8_t> expected = {0x21, 0xFF, 11};
  Append(expected, "ABCDEFGHIJ");
  // Written back with size 11: the ten identity bytes, the zero, the sub-block 2, 7, 8, and the
  // terminator.
  Append(expected, {0, 2, 7, 8, 0});
  EXPECT_EQ(Bytes(out), expected);

  // An unregistered identity and an identity block longer than 11 bytes: raw blocks.
  auto other = ReadExtension(AppBlock(11, "XMP DataXMP", {1, 9, 0}), &frame);
  EXPECT_NE(dynamic_cast<TGIFUnknownAppExtension*>(other.extension.get()), nullptr);
  // With block size 12 only the first eleven bytes become the identity, and although they name the
  // loop block, the extension is read as raw blocks.
  auto longer = ReadExtension(AppBlock(12, "NETSCAPE2.0!", {1, 9, 0}), &frame);
  ASSERT_EQ(longer.error, "");
  auto* longUnknown = dynamic_cast<TGIFUnknownAppExtension*>(longer.extension.get());
  ASSERT_NE(longUnknown, nullptr);
  EXPECT_EQ(longUnknown->ApplicationId, MakeApplicationId("NETSCAPE2.0"));
  ASSERT_EQ(longUnknown->DataBlocks.size(), 1u);
}

TEST(GifBlockReader, RefusesDamagedExtensions) {
  TGIFImage image;
  TGIFSubImage frame(&image);
  // The loop sub-block must be 3 bytes with id 1, and the buffer sub-block 5 bytes with id 2;
  // other sizes are invalid data, while blocks that stop early are a premature end. The last three
  // cases fail while resolving: an unregistered label, or an application identity that cannot be
  // read.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string error;
  } cases[] = {
      {"app block size 9", AppBlock(9, "NETSCAPE", {0, 0}), "Unsupported Application Extension block size"},
      {"loop count sub-block of 2", AppBlock(11, "NETSCAPE2.0", {2, 1, 0, 0}), "Invalid GIF data"},
      {"buffer sub-block of 4", AppBlock(11, "NETSCAPE2.0", {4, 2, 0, 0, 0, 0}), "Invalid GIF data"},
      {"loop count cut short", AppBlock(11, "NETSCAPE2.0", {3, 1, 0}), "Premature end of data"},
      {"raw block cut short", AppBlock(11, "XMP DataXMP", {5, 1, 2}), "Premature end of data"},
      {"text grid cut short", Bytes({0x21, 0x01, 12, 0, 0, 0}), "Premature end of data"},
      {"comment cut short", Bytes({0x21, 0xFE, 5, 'a', 'b'}), "Premature end of data"},
      {"unknown label", Bytes({0x21, 0x77, 0}), "no class"},
      {"app size byte missing", Bytes({0x21, 0xFF}), "no class"},
      {"app identity cut short at size 10", Bytes({0x21, 0xFF, 10, 'A', 'B'}), "no class"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadExtension(c.bytes, &frame).error, c.error) << c.name;

  // A loop payload that ends with the stream (no terminator) is taken as it stands.
  auto open = ReadExtension(AppBlock(11, "NETSCAPE2.0", {3, 1, 2, 0}), &frame);
  EXPECT_EQ(open.error, "");
}

TEST(GifBlockReader, ChecksIntroducerAndLabel) {
  TGIFImage image;
  TGIFSubImage frame(&image);
  TMemoryStream stream;
  TGIFCommentExtension comment(&frame);
  // 0x2C stands where the 0x21 introducer belongs.
  Load(stream, Bytes({0x2C, 0xFE, 0}));
  EXPECT_EQ(ErrorOf([&] { comment.ReadFrom(&stream); }), "Invalid extension introducer");
  // Label 0xF9 is read by a comment extension.
  Load(stream, Bytes({0x21, 0xF9, 0}));
  EXPECT_EQ(ErrorOf([&] { comment.ReadFrom(&stream); }),
            "Internal error: Extension Instance does not match Extension Label");
  // Only the introducer arrives; the label is missing.
  Load(stream, Bytes({0x21}));
  EXPECT_EQ(ErrorOf([&] { comment.ReadFrom(&stream); }), "Premature end of data");
}

TEST(GifBlockReader, KeepsWhatArrivesOfAShortControlBlock) {
  TGIFImage image;
  WarningLog log;
  log.Attach(image);
  TGIFSubImage frame(&image);
  // Packed byte 0x09 carries the transparency flag in bit 0 and a disposal field of (0x09 >> 2) &
  // 7 = 2, restore to background. The delay bytes 0x10, 0x01, low byte first, give 0x0110.
  // Transparent index 3 and the terminator follow.
  auto full = ReadExtension(Bytes({0x21, 0xF9, 4, 0x09, 0x10, 0x01, 3, 0}), &frame);
  auto* gce = dynamic_cast<TGIFGraphicControlExtension*>(full.extension.get());
  ASSERT_NE(gce, nullptr);
  EXPECT_EQ(gce->DelayCentiseconds(), 0x0110);
  EXPECT_EQ(gce->FrameDisposal(), disposeToBackground);
  EXPECT_EQ(gce->TransparentIndex(), 3);
  // Reading the control block sets the frame's transparency flag.
  EXPECT_TRUE(frame.HasTransparency);
  EXPECT_TRUE(log.messages.empty());

  TGIFSubImage other(&image);
  // Only the packed byte 0x01 and the delay's low byte 0x22 arrive. The block keeps both, sets
  // transparency, and logs a warning instead of throwing.
  auto cut = ReadExtension(Bytes({0x21, 0xF9, 4, 0x01, 0x22}), &other);
  EXPECT_EQ(cut.error, "");
  auto* short_gce = dynamic_cast<TGIFGraphicControlExtension*>(cut.extension.get());
  EXPECT_EQ(short_gce->DelayCentiseconds(), 0x22);
  EXPECT_TRUE(other.HasTransparency);
  EXPECT_EQ(log.messages, std::vector<std::string>{"Premature end of data"});
}

TEST(GifBlockReader, ReadsTheExtensionsBeforeAnImage) {
  TGIFImage image;
  WarningLog log;
  log.Attach(image);
  TGIFSubImage frame(&image);
  // A loop block, a control block with delay 10 and a comment "hi", followed by the 0x2C that
  // starts the image.
  std::vector<uint8_t> bytes = AppBlock(11, "NETSCAPE2.0", {3, 1, 0, 0, 0});
  Append(bytes, {0x21, 0xF9, 4, 0, 10, 0, 0, 0, 0x21, 0xFE, 2, 'h', 'i', 0, 0x2C});
  TMemoryStream stream;
  Load(stream, bytes);
  frame.ExtensionBlocks->ReadFrom(&stream, &frame);
  ASSERT_EQ(frame.ExtensionBlocks->ItemCount(), 3);
  // The second extension read, the control block, is also recorded as the frame's control
  // extension.
  EXPECT_EQ(frame.ControlExtension, frame.ExtensionBlocks->Extension(1));
  EXPECT_EQ(stream.Position(), static_cast<int64_t>(bytes.size()) - 1) << "left at the 0x2C";

  // A stray byte ends the extensions with a warning; an unknown label is an error.
  TGIFSubImage second(&image);
  // An empty comment, then the stray byte 0x99.
  Load(stream, Bytes({0x21, 0xFE, 0, 0x99}));
  second.ExtensionBlocks->ReadFrom(&stream, &second);
  EXPECT_EQ(second.ExtensionBlocks->ItemCount(), 1);
  EXPECT_EQ(log.messages, std::vector<std::string>{"Invalid extension introducer"});
  // The stream stops at the stray byte without consuming it.
  EXPECT_EQ(stream.Position(), 3);

  TGIFSubImage third(&image);
  // Label 0x42 resolves to no class and throws, unlike a stray introducer.
  Load(stream, Bytes({0x21, 0x42, 0}));
  EXPECT_EQ(ErrorOf([&] { third.ExtensionBlocks->ReadFrom(&stream, &third); }),
            "Unknown extension type");
}

TEST(GifBlockReader, ChecksTheTrailer) {
  // Pairs of input and expected warning count: the trailer byte 0x3B and an empty stream pass
  // quietly, while any other byte gives one warning.
  const std::pair<std::vector<uint8_t>, size_t> cases[] = {
      {Bytes({0x3B}), 0}, {Bytes({}), 0}, {Bytes({0x00}), 1}};
  for (const auto& [bytes, warnings] : cases) {
    TGIFImage image;
    WarningLog log;
    log.Attach(image);
    TMemoryStream stream;
    Load(stream, bytes);
    TGIFTrailer trailer(&image);
    trailer.ReadFrom(&stream);
    EXPECT_EQ(log.messages.size(), warnings);
    if (warnings) {
      EXPECT_EQ(log.messages[0], "Invalid Image trailer");
    }
  }
}

}  // namespace
