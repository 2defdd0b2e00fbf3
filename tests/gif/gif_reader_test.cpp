// Reading GIF streams: files written by other encoders read as giflib reads
// them, damaged streams, and where a load leaves the stream.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "gif/gif_app_extensions.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_messages.h"
#include "gif/gif_reader.h"
#include "platform/gif_exception.h"
#include "platform/picture.h"
#include "platform/stream.h"
#include "tests/gif/gif_test_support.h"
#include "tests/gif/giflib_file_oracle.h"

namespace {

namespace gf = giflib_files;

// What a load left behind: reported warnings, the GIFException text (empty on success) and the
// stream position afterwards.
struct Loaded {
  std::vector<std::string> warnings;
  std::string error;
  int64_t positionAfter = 0;
};

// Puts offset bytes of 0xEE before the file and starts reading there, so a reader that started at
// position 0 would fail. Only GIFException is caught; any other exception reaches the test and
// fails it.
Loaded LoadInto(TGIFImage& image, const std::vector<uint8_t>& bytes, int64_t offset = 0) {
  Loaded result;
  image.WarningHandler = [&](TObject*, int, const std::string& message) { result.warnings.push_back(message); };
  TMemoryStream stream;
  std::vector<uint8_t> padded(static_cast<size_t>(offset), 0xEE);
  padded.insert(padded.end(), bytes.begin(), bytes.end());
  stream.WriteBuffer(padded.data(), static_cast<int64_t>(padded.size()));
  stream.SetPosition(offset);
  try {
    image.LoadFromStream(&stream);
  } catch (const GIFException& e) {
    result.error = e.what();
  }
  // The position is read whether or not the load threw, so tests can check where a failed load
  // leaves the stream.
  result.positionAfter = stream.Position();
  // The handler captures result by reference, so it is removed before result goes out of scope.
  image.WarningHandler = nullptr;
  return result;
}

// Entries holds RGB triples back to back: entry i is at 3i, 3i+1 and 3i+2.
std::vector<gf::Rgb> Table(TGIFColorMap* map) {
  std::vector<gf::Rgb> out;
  for (int i = 0; i < map->EntryCount; ++i)
    out.push_back({map->Entries[3 * i], map->Entries[3 * i + 1], map->Entries[3 * i + 2]});
  return out;
}

// Every frame with an image equals giflib's reading of the same bytes:
// placement, interlace flag, indices and active colour table.
void ExpectSameAsGiflib(const std::vector<uint8_t>& bytes) {
  const gf::File reference = gf::Decode(bytes);
  TGIFImage image;
  const Loaded loaded = LoadInto(image, bytes);
  ASSERT_EQ(loaded.error, "");
  EXPECT_EQ(image.GetWidth(), reference.width);
  EXPECT_EQ(image.GetHeight(), reference.height);
  EXPECT_EQ(Table(image.GlobalColorMap()), reference.globalMap);
  std::vector<TGIFSubImage*> frames;
  for (int i = 0; i < image.Frames->ItemCount(); ++i)
    if (!image.Frames->Frame(i)->IsEmptyFrame()) frames.push_back(image.Frames->Frame(i));
  ASSERT_EQ(frames.size(), reference.frames.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    TGIFSubImage* frame = frames[i];
    const gf::Frame& expected = reference.frames[i];
    EXPECT_EQ(frame->ImageLeft(), expected.left);
    EXPECT_EQ(frame->ImageTop(), expected.top);
    ASSERT_EQ(frame->ImageWidth(), expected.width);
    ASSERT_EQ(frame->ImageHeight(), expected.height);
    EXPECT_EQ(frame->IsInterlaced(), expected.interlaced);
    EXPECT_EQ(std::vector<uint8_t>(frame->Pixels.get(), frame->Pixels.get() + frame->PixelsSize), expected.pixels);
    // A frame without a local table is expected to use the global one, as giflib's reading does.
    EXPECT_EQ(Table(frame->ActiveColorMap()), expected.localMap.empty() ? reference.globalMap : expected.localMap);
  }
}

// The green channel, 255 - i, differs for every index up to 255, so no two entries of a table are
// equal.
std::vector<gf::Rgb> Ramp(int entries) {
  std::vector<gf::Rgb> map;
  for (int i = 0; i < entries; ++i)
    map.push_back({static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3)});
  return map;
}

// Seeding mt19937 makes each frame reproducible. Every value stays below 1 << bits, so it fits the
// frame's table.
gf::Frame MakeFrame(int left, int top, int width, int height, int bits, uint32_t seed, bool local = true) {
  gf::Frame frame;
  frame.left = left;
  frame.top = top;
  frame.width = width;
  frame.height = height;
  if (local) frame.localMap = Ramp(1 << bits);
  std::mt19937 rng(seed);
  frame.pixels.resize(static_cast<size_t>(width) * height);
  // Runs of colours, so that strings repeat, with some noise.
  uint8_t value = 0;
  for (auto& p : frame.pixels) {
    // About one pixel in five starts a new value; the rest repeat the one before, so runs form.
    if (rng() % 5 == 0) value = static_cast<uint8_t>(rng() % (1u << bits));
    p = value;
  }
  return frame;
}

// Packs disposal into bits 2 to 4 and sets bit 0 when there is a transparent index; -1 means none.
// Example: Control(2, 300, 5) gives flags 9, delay bytes 0x2C and 0x01 (low byte first) and index
// 5.
gf::Extension Control(int disposal, int delay, int transparent) {
  const uint8_t flags = static_cast<uint8_t>((disposal << 2) | (transparent >= 0 ? 1 : 0));
  return {0xF9, {{flags, static_cast<uint8_t>(delay), static_cast<uint8_t>(delay >> 8),
                  static_cast<uint8_t>(transparent >= 0 ? transparent : 0)}}};
}

// The identifier is the first sub-block and the payload sub-blocks follow it.
gf::Extension Application(const std::string& id, std::vector<std::vector<uint8_t>> payload) {
  gf::Extension ext{0xFF, {std::vector<uint8_t>(id.begin(), id.end())}};
  for (auto& block : payload) ext.blocks.push_back(std::move(block));
  return ext;
}

// Files written by giflib that cover what the reader meets in the wild.
std::vector<std::pair<std::string, gf::File>> GiflibCorpus() {
  // Entries 0 to 7 are the single-frame files of 1 to 8 bits. Entry 8 has the global table and
  // entry 9 the extensions; KeepsExtensionsWithTheirFrames indexes by these positions.
  std::vector<std::pair<std::string, gf::File>> corpus;
  for (int bits = 1; bits <= 8; ++bits) {
    gf::File file;
    file.width = 37;
    file.height = 23;
    file.frames.push_back(MakeFrame(0, 0, 37, 23, bits, bits));
    corpus.push_back({"local table of " + std::to_string(bits) + " bits, 87a", file});
  }
  {
    gf::File file;
    file.gif89 = true;
    file.width = 120;
    file.height = 90;
    file.globalMap = Ramp(64);
    file.frames.push_back(MakeFrame(0, 0, 120, 90, 6, 1, false));
    file.frames.push_back(MakeFrame(10, 20, 50, 30, 6, 2, false));
    file.frames.push_back(MakeFrame(70, 60, 50, 30, 4, 3, true));
    // Frames get disposals 1, 2 and 3 and delays 0, 10 and 20. Only frame 1 has a transparent
    // index, 5.
    for (int i = 0; i < 3; ++i) file.frames[i].extensions.push_back(Control(i + 1, 10 * i, i == 1 ? 5 : -1));
    // The loop block {1, 0, 0} is placed before frame 0's control extension. It holds sub-block id
    // 1 and a little-endian count of 0.
    file.frames[0].extensions.insert(file.frames[0].extensions.begin(),
                                     Application("NETSCAPE2.0", {{1, 0, 0}}));
    corpus.push_back({"global table, offset frames, disposals, transparency, loop", file});
  }
  {
    gf::File file;
    file.gif89 = true;
    file.width = 16;
    file.height = 16;
    file.globalMap = Ramp(2);
    gf::Frame frame = MakeFrame(0, 0, 16, 16, 1, 4, false);
    // Two control extensions on one frame: only the first has a transparent index, and the frame
    // is expected to take that one.
    frame.extensions.push_back(Control(0, 7, 1));
    frame.extensions.push_back(Control(3, 7, -1));
    // A comment of two sub-blocks, 255 and 45 bytes, read back as two comment lines.
    frame.extensions.push_back({0xFE, {std::vector<uint8_t>(255, 'a'), std::vector<uint8_t>(45, 'b')}});
    // The twelve-byte plain text header, followed by the text sub-block "hi".
    std::vector<uint8_t> grid = {0, 0, 0, 0, 16, 0, 16, 0, 8, 8, 1, 0};
    frame.extensions.push_back({0x01, {grid, {'h', 'i'}}});
    frame.extensions.push_back(Application("ANIMEXTS1.0", {{1, 3, 0}}));
    frame.extensions.push_back(Application("XMP DataXMP", {{1, 2, 3}, {4}}));
    file.frames.push_back(frame);
    // A comment after the last image, read as a frame of its own without image data.
    file.trailingExtensions.push_back({0xFE, {{'e', 'n', 'd'}}});
    corpus.push_back({"comments, plain text, application extensions, trailing comment", file});
  }
  {
    gf::File file;
    file.width = 41;
    file.height = 9;
    // Heights from 1 to 9 include frames with fewer rows than there are interlace passes.
    for (int height : {1, 2, 3, 5, 9}) {
      gf::Frame frame = MakeFrame(0, 0, 41, height, 5, height);
      frame.interlaced = true;
      file.frames.push_back(frame);
    }
    corpus.push_back({"interlaced frames of heights 1, 2, 3, 5, 9", file});
  }
  {
    gf::File file;
    file.width = 640;
    file.height = 480;
    gf::Frame frame = MakeFrame(0, 0, 640, 480, 8, 9);
    std::mt19937 rng(3);
    // Random bytes in the first half of the pixels fill the code table, so the encoder has to emit
    // clear codes.
    for (size_t i = 0; i < frame.pixels.size() / 2; ++i) frame.pixels[i] = static_cast<uint8_t>(rng());
    file.frames.push_back(frame);
    corpus.push_back({"large noisy frame (full tables, clear codes)", file});
  }
  return corpus;
}

TEST(GifReader, ReadsGiflibFilesAsGiflibDoes) {
  for (const auto& [name, file] : GiflibCorpus()) {
    SCOPED_TRACE(name);
    ExpectSameAsGiflib(gf::Encode(file));
  }
}

TEST(GifReader, ReadsFilesOfOtherEncodersAsGiflibDoes) {
  const std::filesystem::path dir = std::filesystem::path(VAGLO_TEST_DATA) / "gif";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".gif") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ExpectSameAsGiflib(gf::ReadFileBytes(entry.path().string()));
    ++count;
  }
  // Fails when the data directory holds no .gif files, so an empty directory cannot pass silently.
  EXPECT_GT(count, 0) << "no files in " << dir;
}

TEST(GifReader, KeepsExtensionsWithTheirFrames) {
  const auto corpus = GiflibCorpus();
  TGIFImage image;
  ASSERT_EQ(LoadInto(image, gf::Encode(corpus[9].second)).error, "");
  ASSERT_EQ(image.Frames->ItemCount(), 2) << "the trailing comment makes a frame without image";
  TGIFSubImage* frame = image.Frames->Frame(0);
  // In file order: two control extensions, the comment, the plain text and the two application
  // extensions.
  ASSERT_EQ(frame->ExtensionBlocks->ItemCount(), 6);
  EXPECT_TRUE(frame->HasTransparency);
  EXPECT_EQ(frame->ControlExtension, frame->ExtensionBlocks->Extension(0));
  auto* comment = dynamic_cast<TGIFCommentExtension*>(frame->ExtensionBlocks->Extension(2));
  ASSERT_NE(comment, nullptr);
  EXPECT_EQ(comment->CommentLines, (std::vector<std::string>{std::string(255, 'a'), std::string(45, 'b')}));
  auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(frame->ExtensionBlocks->Extension(4));
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->RepeatCount, 3);
  EXPECT_NE(dynamic_cast<TGIFUnknownAppExtension*>(frame->ExtensionBlocks->Extension(5)), nullptr);
  EXPECT_TRUE(image.Frames->Frame(1)->IsEmptyFrame());
}

// A small 87a file: 4 x 2 screen, one frame with a 4-entry local table.
std::vector<uint8_t> SmallFile(bool withControl = false, int transparent = 0) {
  gf::File file;
  file.gif89 = withControl;
  file.width = 4;
  file.height = 2;
  gf::Frame frame;
  frame.width = 4;
  frame.height = 2;
  frame.localMap = Ramp(4);
  frame.pixels = {0, 1, 2, 3, 3, 2, 1, 0};
  if (withControl) frame.extensions.push_back(Control(0, 0, transparent));
  file.frames.push_back(frame);
  return gf::Encode(file);
}

// Offset of the first byte of image data (the minimum code size) in SmallFile.
size_t ImageDataOffset(bool withControl) { return 13 + (withControl ? 8 : 0) + 10 + 12; }

TEST(GifReader, DamagedStreams) {
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    std::string error;
    std::vector<std::string> warnings;
    int frames;
  };
  std::vector<Case> cases;
  const auto base = SmallFile();
  {
    auto bytes = base;
    // The last byte is the trailer; without it the load still succeeds with no warning.
    bytes.pop_back();
    cases.push_back({"no trailer", bytes, "", {}, 1});
  }
  {
    auto bytes = base;
    bytes.insert(bytes.end() - 1, {0, 0, 0});
    cases.push_back({"zero bytes between blocks", bytes, "", {}, 1});
  }
  {
    auto bytes = base;
    // One stray byte before the trailer produces two warnings, but the frame still loads.
    bytes.insert(bytes.end() - 1, 0x99);
    cases.push_back({"stray byte", bytes, "", {"Unknown GIF block type", "Invalid Image trailer"}, 1});
  }
  {
    // Four foreign bytes before the signature load with no warning; five end in a signature error.
    std::vector<uint8_t> bytes = {'x', 'y', 'z', 'w'};
    bytes.insert(bytes.end(), base.begin(), base.end());
    cases.push_back({"foreign bytes before the signature", bytes, "", {}, 1});
  }
  {
    std::vector<uint8_t> bytes = {'x', 'y', 'z', 'w', 'v'};
    bytes.insert(bytes.end(), base.begin(), base.end());
    cases.push_back({"foreign bytes elsewhere", bytes, "Invalid GIF signature", {}, 0});
  }
  {
    auto bytes = base;
    // Cuts the file 6 bytes into the 10-byte image descriptor: an error, and no frame.
    bytes.resize(13 + 6);
    cases.push_back({"cut inside a descriptor", bytes, "Premature end of data", {}, 0});
  }
  {
    auto bytes = base;
    bytes[ImageDataOffset(false)] = 12;
    cases.push_back({"minimum code size 12", bytes, "Invalid GIF data", {}, 0});
  }
  {
    auto bytes = base;
    // A cut anywhere from the code size byte on keeps the frame and reports only a warning.
    bytes.resize(ImageDataOffset(false) + 3);  // inside the first data sub-block
    cases.push_back({"cut inside image data", bytes, "", {"Premature end of data"}, 1});
  }
  {
    auto bytes = base;
    bytes.resize(ImageDataOffset(false) + 1);  // after the minimum code size
    cases.push_back({"cut before the first sub-block", bytes, "", {"Premature end of data"}, 1});
  }
  {
    auto bytes = base;
    bytes.resize(ImageDataOffset(false));
    cases.push_back({"cut before the minimum code size", bytes, "", {"Premature end of data"}, 1});
  }
  {
    // Image data of several sub-blocks, cut right after the first one.
    gf::File file;
    file.width = 64;
    file.height = 40;
    file.frames.push_back(MakeFrame(0, 0, 64, 40, 8, 11));
    auto bytes = gf::Encode(file);
    // 13 bytes of header, 10 of descriptor and a 256-entry local table of 768 bytes put the
    // minimum code size here. The first sub-block length follows it.
    const size_t data = 13 + 10 + 3 * 256;
    ASSERT_EQ(bytes[data + 1], 255);
    // Keeps exactly the first complete 255-byte sub-block.
    bytes.resize(data + 2 + 255);
    cases.push_back({"cut at the end of a sub-block", bytes, "", {"Premature end of data"}, 1});
  }
  {
    auto bytes = base;
    bytes[ImageDataOffset(false) + 1] = 200;  // sub-block longer than the file
    cases.push_back({"sub-block longer than the file", bytes, "", {"Premature end of data"}, 1});
  }
  {
    auto bytes = base;
    // Offsets 18 and 19 are the descriptor's width, after its separator byte and the two 2-byte
    // left and top fields.
    bytes[13 + 5] = bytes[13 + 6] = 0;  // descriptor width 0
    cases.push_back({"zero-width descriptor", bytes, "", {"Image exceeds Logical Screen size"}, 1});
  }
  {
    // A frame wider than the screen, then one that fails after its
    // descriptor: freeing the failed frame must not touch the screen.
    std::vector<uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a', 20, 0, 10, 0, 0, 0, 0};
    bytes.insert(bytes.end(), {0x2C, 0, 0, 0, 0, 0x20, 0x4E, 1, 0, 0, 2, 0});
    bytes.insert(bytes.end(), {0x2C, 0x35, 0x44, 0, 0, 10, 0, 1, 0, 0, 12});
    cases.push_back({"failing frame beside a frame wider than the screen", bytes, "Invalid GIF data",
                     {"Decoder bit buffer under-run"}, 1});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage image;
    const Loaded loaded = LoadInto(image, c.bytes);
    EXPECT_EQ(loaded.error, c.error);
    EXPECT_EQ(loaded.warnings, c.warnings);
    EXPECT_EQ(image.Frames->ItemCount(), c.frames);
  }
}

TEST(GifReader, UncoveredPixelsKeepTheFillValue) {
  for (bool transparent : {false, true}) {
    auto bytes = SmallFile(transparent, 3);
    // Data of a clear code and the end code: no pixel.
    bytes.resize(ImageDataOffset(transparent) + 1);
    // A one-byte sub-block, the terminator and the trailer.
    bytes.insert(bytes.end(), {1, 0x2C, 0, 0x3B});
    TGIFImage image;
    EXPECT_EQ(LoadInto(image, bytes).error, "");
    ASSERT_EQ(image.Frames->ItemCount(), 1);
    TGIFSubImage* frame = image.Frames->Frame(0);
    EXPECT_EQ(std::vector<uint8_t>(frame->Pixels.get(), frame->Pixels.get() + frame->PixelsSize),
              std::vector<uint8_t>(8, transparent ? 3 : 0));
  }
}

// A file of `frames` frames, each declaring width x height and carrying the
// given image data (minimum code size, sub-blocks, terminator).
std::vector<uint8_t> FramesWithData(int frames, int width, int height, const std::vector<uint8_t>& data) {
  // A 1 x 1 GIF89a screen with a global table of two entries, black and white.
  std::vector<uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
  for (int i = 0; i < frames; ++i) {
    // Width and height are written low byte first; one byte each holds values up to 65535.
    Append(bytes, {0x2C, 0, 0, 0, 0, width & 0xFF, width >> 8, height & 0xFF, height >> 8, 0});
    bytes.insert(bytes.end(), data.begin(), data.end());
  }
  bytes.push_back(0x3B);
  return bytes;
}

TEST(GifReader, FramesWithoutDataTakeNoMemory) {
  // Sixteen frames declaring 16384 x 16384 with empty image data: 4 GiB if
  // each took its declared size.
  TGIFImage image;
  // Each frame has code size 2 and then at once the terminator: no data at all.
  const Loaded loaded = LoadInto(image, FramesWithData(16, 16384, 16384, {2, 0}));
  EXPECT_EQ(loaded.error, "");
  ASSERT_EQ(image.Frames->ItemCount(), 16);
  for (int i = 0; i < 16; ++i) {
    const TGIFSubImage* frame = image.Frames->Frame(i);
    EXPECT_EQ(frame->ImageWidth(), 16384);
    EXPECT_EQ(frame->ImageHeight(), 16384);
    EXPECT_EQ(frame->PixelsSize, 0);
    EXPECT_TRUE(frame->IsEmptyFrame());
  }
}

TEST(GifReader, PixelsOfAllFramesStayWithinTheMemoryBudget) {
  // 8 x 8 frames of one sub-block each (clear code, one pixel, end code): 64 bytes a frame.
  const std::vector<uint8_t> data = {2, 2, 0x4C, 0x01, 0};
  const int64_t saved = GIFLoadMemoryBudget;
  struct Case {
    int64_t budget;
    int frames;
    std::string error;
    int kept;
  };
  // A budget of 192 holds three frames. At 191 the third frame goes over, so two are kept. At 10
  // even the first goes over, so none is kept.
  for (const Case& c : {Case{64 * 3, 3, "", 3}, Case{64 * 3 - 1, 3, "budget", 2}, Case{10, 1, "budget", 0}}) {
    SCOPED_TRACE("budget " + std::to_string(c.budget));
    GIFLoadMemoryBudget = c.budget;
    TGIFImage image;
    const Loaded loaded = LoadInto(image, FramesWithData(c.frames, 8, 8, data));
    EXPECT_EQ(loaded.error, c.error.empty() ? "" : LoadBudgetMessage());
    EXPECT_EQ(image.Frames->ItemCount(), c.kept);
    if (!c.error.empty()) {
      // A load refused for the budget puts the stream back where it started, at offset 0.
      EXPECT_EQ(loaded.positionAfter, 0);
    }
  }
  // After restoring the saved budget, the message names that budget.
  GIFLoadMemoryBudget = saved;
  EXPECT_EQ(LoadBudgetMessage(), "Image data exceeds the memory budget of 1024 MB");
}

TEST(GifReader, FramesLetGoWhileLoadingGiveTheirMemoryBack) {
  // Three 8 x 8 frames under a budget of one: a reader that writes each frame
  // out and lets its pixels go holds one at a time.
  const std::vector<uint8_t> data = {2, 2, 0x4C, 0x01, 0};
  const int64_t saved = GIFLoadMemoryBudget;
  // A budget of 64 holds one frame. All three load only because the handler releases each frame's
  // pixels.
  GIFLoadMemoryBudget = 64;
  TGIFImage image;
  int seen = 0;
  image.OnFrameLoaded = [&](TGIFSubImage* frame) {
    ++seen;
    EXPECT_EQ(frame->PixelsSize, 64);
    frame->ReleasePixels();
  };
  const Loaded loaded = LoadInto(image, FramesWithData(3, 8, 8, data));
  // The global budget is restored before any expectation, so later tests see the saved value.
  GIFLoadMemoryBudget = saved;
  EXPECT_EQ(loaded.error, "");
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(image.Frames->ItemCount(), 3);
}

TEST(GifReader, ALoadWithoutPixelsKeepsNoneAndChecksAsAFullLoadDoes) {
  auto cut = SmallFile();
  cut.resize(ImageDataOffset(false) + 3);
  auto circular = FramesWithData(1, 4, 4, {2, 2, 0x84, 0x0D, 0});  // clear, 0, entry 6 made of itself
  const std::vector<std::vector<uint8_t>> files = {
      SmallFile(),
      SmallFile(true, 1),
      cut,
      FramesWithData(16, 16384, 16384, {2, 0}),  // declared large, no data
      FramesWithData(2, 1, 1, {1, 1, 0x36, 0}),  // minimum code size 1
      circular,
  };
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE("file " + std::to_string(i));
    TGIFImage full, bare;
    bare.LoadPixels = false;
    const Loaded a = LoadInto(full, files[i]);
    const Loaded b = LoadInto(bare, files[i]);
    EXPECT_EQ(b.error, a.error);
    EXPECT_EQ(b.warnings, a.warnings);
    EXPECT_EQ(b.positionAfter, a.positionAfter);
    ASSERT_EQ(bare.Frames->ItemCount(), full.Frames->ItemCount());
    for (int f = 0; f < full.Frames->ItemCount(); ++f) {
      EXPECT_EQ(bare.Frames->Frame(f)->PixelsSize, 0);
      // Pixels are marked as not kept exactly for the frames that have image data in a full load.
      EXPECT_EQ(bare.Frames->Frame(f)->PixelsNotKept, !full.Frames->Frame(f)->IsEmptyFrame());
    }
  }
}

TEST(GifReader, MinimumCodeSizesBelowTwoAreDecodedAsWrittenWithAWarning) {
  struct Case {
    std::vector<uint8_t> data;  // clear code, pixel 1, end code
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {{1, 1, 0x36, 0}, {kMsgMinCodeSizeBelowTwo}},
      {{2, 2, 0x4C, 0x01, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.data[0]});
    TGIFImage image;
    const Loaded loaded = LoadInto(image, FramesWithData(1, 1, 1, c.data));
    EXPECT_EQ(loaded.error, "");
    EXPECT_EQ(loaded.warnings, c.warnings);
    ASSERT_EQ(image.Frames->ItemCount(), 1);
    // A code size of 1 is decoded as written, and only that case adds a warning.
    EXPECT_EQ(image.Frames->Frame(0)->Pixels[0], 1);
  }
}

// Counts the reads that reach a memory stream.
class CountingStream : public TMemoryStream {
 public:
  int64_t Read(void* buffer, int64_t count) override {
    // Every call to Read is counted, however many bytes it asks for.
    ++reads;
    return TMemoryStream::Read(buffer, count);
  }
  int reads = 0;
};

TEST(GifReader, ReadsTheStreamInLargePieces) {
  // A megabyte of padding between the frame and the trailer.
  auto bytes = SmallFile();
  // A megabyte of zero bytes before the trailer. Reading it in small pieces would take far more
  // reads than the limit below.
  bytes.insert(bytes.end() - 1, size_t{1} << 20, 0);
  CountingStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  stream.SetPosition(0);
  TGIFImage image;
  image.LoadFromStream(&stream);
  EXPECT_EQ(image.Frames->ItemCount(), 1);
  EXPECT_EQ(stream.Position(), static_cast<int64_t>(bytes.size()));
  EXPECT_LT(stream.reads, 100);
}

TEST(GifReader, FramesCutInsideTheirDataKeepTheFillValueAfterTheLastPixel) {
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "progressive");
    gf::File file;
    file.gif89 = true;
    file.width = 64;
    file.height = 40;
    gf::Frame frame = MakeFrame(0, 0, 64, 40, 3, 5);
    frame.interlaced = interlaced;
    // Transparent index 7 becomes the fill value for pixels that the cut data never reaches.
    frame.extensions.push_back(Control(0, 0, 7));
    file.frames.push_back(frame);
    auto bytes = gf::Encode(file);
    bytes.resize(bytes.size() / 2);
    TGIFImage image;
    LoadInto(image, bytes);
    ASSERT_EQ(image.Frames->ItemCount(), 1);
    const TGIFSubImage* loaded = image.Frames->Frame(0);
    // Rows in the order the data holds them.
    std::vector<int> order;
    // The interlace passes start at rows 0, 4, 2 and 1, with steps of 8, 8, 4 and 2. Putting the
    // rows in data order makes the decoded pixels one unbroken prefix.
    for (int pass = 0, start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2}; pass < (interlaced ? 4 : 1); ++pass)
      for (int y = interlaced ? start[pass] : 0; y < 40; y += interlaced ? step[pass] : 1) order.push_back(y);
    std::vector<uint8_t> got, want;
    for (int y : order) {
      got.insert(got.end(), loaded->Pixels.get() + y * 64, loaded->Pixels.get() + y * 64 + 64);
      want.insert(want.end(), frame.pixels.begin() + y * 64, frame.pixels.begin() + y * 64 + 64);
    }
    size_t decoded = 0;
    while (decoded < got.size() && got[decoded] == want[decoded]) ++decoded;
    EXPECT_GT(decoded, 0u);
    EXPECT_LT(decoded, got.size());
    for (size_t i = decoded; i < got.size(); ++i) ASSERT_EQ(got[i], 7) << "pixel " << i;
  }
}

TEST(GifReader, ReadsFromTheStreamPositionAndRestoresItOnFailure) {
  const auto good = SmallFile();
  TGIFImage image;
  const Loaded loaded = LoadInto(image, good, 5);
  EXPECT_EQ(loaded.error, "");
  // The load starts at offset 5 and ends just past the trailer.
  EXPECT_EQ(loaded.positionAfter, 5 + static_cast<int64_t>(good.size()));
  EXPECT_EQ(image.Frames->ItemCount(), 1);

  // A whole frame, then a second one cut inside its descriptor: the first stays.
  auto bytes = SmallFile();
  bytes.pop_back();
  // The trailer is replaced by the first 4 bytes of a second image descriptor.
  bytes.insert(bytes.end(), {0x2C, 0, 0, 0});
  TGIFImage partial;
  const Loaded failed = LoadInto(partial, bytes, 7);
  EXPECT_EQ(failed.error, "Premature end of data");
  // After a failure the stream is back at its start offset, but the completed first frame stays in
  // the image.
  EXPECT_EQ(failed.positionAfter, 7);
  EXPECT_EQ(partial.Frames->ItemCount(), 1);
}

TEST(GifReader, ReportsLoadingProgress) {
  gf::File file;
  file.width = 8;
  file.height = 8;
  for (int i = 0; i < 2; ++i) file.frames.push_back(MakeFrame(0, 0, 8, 8, 3, i));
  auto bytes = gf::Encode(file);
  for (bool damaged : {false, true}) {
    // Cuts the file 7 bytes into the first image descriptor. The run then ends with psEnding at 0
    // instead of 100.
    if (damaged) bytes.resize(20);
    TGIFImage image;
    std::vector<std::pair<TProgressStage, int>> seen;
    image.OnProgress = [&](TObject*, TProgressStage stage, uint8_t percent, bool, const TRect&,
                           const std::string& message) {
      EXPECT_EQ(message, "Loading...");
      seen.push_back({stage, percent});
    };
    LoadInto(image, bytes);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), std::make_pair(psStarting, 0));
    EXPECT_EQ(seen.back(), std::make_pair(psEnding, damaged ? 0 : 100));
    if (!damaged) {
      // Starting, one running report for each of the two frames, then ending.
      EXPECT_EQ(seen.size(), 4u) << "one running report per frame";
    }
  }
}

TEST(GifReader, PicturesLoadGifFilesByTheirExtension) {
  // Registers the GIF format, so TPicture chooses TGIFImage from the file extension and a
  // clipboard format exists.
  InitializeGIFUnit();
  const std::filesystem::path path = std::filesystem::path(VAGLO_TEST_DATA) / "gif" / "im_anim_disposals.gif";
  TPicture picture;
  picture.LoadFromFile(path.string());
  auto* image = dynamic_cast<TGIFImage*>(picture.Graphic());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Frames->ItemCount(), 3);
  EXPECT_NE(GIFClipboardFormat(), 0);
}

TEST(GifReader, RefusesFramesAboveTheSizeLimit) {
  auto bytes = SmallFile();
  const int64_t saved = GIFMaxFramePixels;
  // SmallFile's frame has 4 x 2 = 8 pixels, one more than this limit allows.
  GIFMaxFramePixels = 7;
  TGIFImage image;
  EXPECT_EQ(LoadInto(image, bytes).error, kMsgFrameTooLarge);
  GIFMaxFramePixels = saved;
}

}  // namespace
