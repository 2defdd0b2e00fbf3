// vaglo-cli convert from an animated GIF and from pictures: the frames a
// viewer shows come back exactly, pictures become frames in order.
#include <gtest/gtest.h>
#include <gif_lib.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/png/png_codec.h"
#include "tests/cli/cli_run.h"
#include "tests/gif/giflib_oracle.h"

namespace {

namespace fs = std::filesystem;
using Picture = GiflibPicture;

// One frame of a source GIF: its place, pixels (indices into `colours`),
// transparent index (-1 for none), disposal and delay in hundredths.
struct SourceFrame {
  int left, top, width, height;
  std::vector<uint8_t> pixels;
  std::vector<std::array<uint8_t, 3>> colours;
  int transparent;
  int disposal;
  int delay;
};

// Writes the animation with giflib, each frame with its own colour table.
void WriteGifWithGiflib(const std::string& path, int width, int height, const std::vector<SourceFrame>& frames) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  ASSERT_NE(gif, nullptr);
  EGifSetGifVersion(gif, true);
  ASSERT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, nullptr), GIF_OK);
  for (const SourceFrame& f : frames) {
    const GifByteType control[4] = {GifByteType(f.disposal << 2 | (f.transparent >= 0 ? 1 : 0)),
                                    GifByteType(f.delay & 0xFF), GifByteType(f.delay >> 8),
                                    GifByteType(f.transparent >= 0 ? f.transparent : 0)};
    ASSERT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control), GIF_OK);
    std::vector<GifColorType> table(256);
    for (size_t i = 0; i < f.colours.size(); ++i) table[i] = {f.colours[i][0], f.colours[i][1], f.colours[i][2]};
    ColorMapObject* map = GifMakeMapObject(256, table.data());
    ASSERT_EQ(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, map), GIF_OK);
    GifFreeMapObject(map);
    std::vector<GifPixelType> row(f.width);
    for (int y = 0; y < f.height; ++y) {
      std::copy_n(f.pixels.begin() + y * f.width, f.width, row.begin());
      ASSERT_EQ(EGifPutLine(gif, row.data(), f.width), GIF_OK);
    }
  }
  ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

// What Pillow shows after each frame.
std::vector<Picture> PillowFrames(const std::string& gif, const TempFolder& temp, int width, int height) {
  const std::string rgb = temp / "pillow.rgb", script = temp / "pillow.py";
  std::ofstream(script) << "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                           "with open(sys.argv[2], 'wb') as out:\n"
                           "    for i in range(im.n_frames):\n        im.seek(i)\n"
                           "        out.write(im.convert('RGB').tobytes())\n";
  // Debian's own Python, which python3-pil serves.
  const std::string command = "/usr/bin/python3 '" + script + "' '" + gif + "' '" + rgb + "'";
  if (std::system(command.c_str()) != 0) return {};
  const std::vector<uint8_t> raw = ReadBytes(rgb);
  const size_t pixels = size_t(width) * height;
  std::vector<Picture> frames;
  for (size_t at = 0; at + 3 * pixels <= raw.size(); at += 3 * pixels) {
    Picture frame(pixels);
    for (size_t i = 0; i < pixels; ++i) frame[i] = {raw[at + 3 * i], raw[at + 3 * i + 1], raw[at + 3 * i + 2]};
    frames.push_back(frame);
  }
  return frames;
}

// A 40 x 30 animation of 8 frames: a full first frame of 240 colours, then
// patches drawn with transparency and each way of disposal. A patch cleared to
// the background is always drawn over again by the next frame, so every
// viewer agrees on every picture.
std::vector<SourceFrame> Animation() {
  std::vector<SourceFrame> frames;
  SourceFrame first{0, 0, 40, 30, {}, {}, -1, 1, 10};
  for (int i = 0; i < 240; ++i) first.colours.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) first.pixels.push_back(uint8_t((x * 6 + y) % 240));
  frames.push_back(first);
  for (int n = 1; n < 8; ++n) {
    SourceFrame patch{2 + 3 * n, 1 + 2 * n, 12, 9, {}, {}, 0, 1, 5 + n};
    patch.disposal = n % 3 == 1 ? 3 : n % 3 == 2 ? 2 : 1;
    if (n > 1 && frames.back().disposal == 2) {  // cover what the one before cleared
      const SourceFrame& before = frames.back();
      patch.left = before.left, patch.top = before.top;
      patch.width = before.width + 3, patch.height = before.height + 2;
      patch.transparent = -1;
    }
    patch.colours.push_back({0, 0, 0});
    for (int i = 1; i < 40; ++i) patch.colours.push_back({uint8_t(40 * n), uint8_t(i * 6), uint8_t(200 - i)});
    for (int y = 0; y < patch.height; ++y)
      for (int x = 0; x < patch.width; ++x)
        patch.pixels.push_back(uint8_t((x + y + n) % 5 == 0 && patch.transparent == 0 ? 0 : 1 + (x * y + n) % 39));
    frames.push_back(patch);
  }
  return frames;
}

TEST(ConvertSources, HalfTheFramesOfAGifComeBackAsViewersShowThem) {
  TempFolder temp;
  const std::string source = temp / "source.gif", output = temp / "half.gif";
  WriteGifWithGiflib(source, 40, 30, Animation());
  const CliRun run = RunCli(temp, {"convert", source, "-o", output, "--exclude", "2,4,6,8", "--smaller-size",
                                   "--tolerance", "0"});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  const std::vector<Picture> giflib_source = ShownAfterEachFrame(DecodeWithGiflib(ReadBytes(source)));
  const std::vector<Picture> pillow_source = PillowFrames(source, temp, 40, 30);
  const GiflibImage written = DecodeWithGiflib(ReadBytes(output));
  const std::vector<Picture> giflib_output = ShownAfterEachFrame(written);
  const std::vector<Picture> pillow_output = PillowFrames(output, temp, 40, 30);
  ASSERT_EQ(giflib_source.size(), 8u);
  ASSERT_EQ(pillow_source, giflib_source);  // the oracles agree on the source
  ASSERT_EQ(giflib_output.size(), 4u);
  EXPECT_EQ(pillow_output, giflib_output);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(giflib_output[k], giflib_source[2 * k]) << "kept frame " << k;
  // Each kept frame keeps its own delay.
  EXPECT_EQ(written.frames[0].delay, 10);
  EXPECT_EQ(written.frames[1].delay, 7);
}

TEST(ConvertSources, PicturesAndFoldersBecomeFramesInOrder) {
  TempFolder temp;
  const std::string shots = temp / "shots";
  fs::create_directory(shots);
  // Three pictures, each one flat colour, named so that only a natural order
  // is right; a PNG, a BMP and a second PNG of another size (fitted inside).
  const std::array<uint8_t, 3> colours[3] = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}};
  const char* names[3] = {"shot9.png", "shot10.bmp", "shot11.png"};
  for (int i = 0; i < 3; ++i) {
    const int width = i == 2 ? 64 : 32, height = i == 2 ? 16 : 24;
    TBitmap picture(width, height, pf24bit);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) picture.SetPixel(x, y, RGB(colours[i][0], colours[i][1], colours[i][2]));
    const std::string path = shots + "/" + names[i];
    if (i == 1) {
      picture.SaveToFile(path);
    } else {
      WritePngFile(picture.View(), path);
    }
  }
  std::ofstream(shots + "/" + "notes.txt") << "not a picture";
  for (const std::vector<std::string>& inputs :
       {std::vector<std::string>{shots},
        std::vector<std::string>{shots + "/" + names[0], shots + "/" + names[1], shots + "/" + names[2]}}) {
    std::vector<std::string> args{"convert"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    for (const char* a : {"-o", "", "--latency", "400", "--dither", "nearest"}) args.push_back(a);
    args[inputs.size() + 2] = temp / "pictures.gif";
    const CliRun run = RunCli(temp, args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const GiflibImage gif = DecodeWithGiflib(ReadBytes(temp / "pictures.gif"));
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_EQ(gif.width, 32);
    EXPECT_EQ(gif.height, 24);
    const std::vector<Picture> shown = ShownAfterEachFrame(gif);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(gif.frames[i].delay, 40);
      const auto centre = shown[i][size_t(12) * 32 + 16];
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(centre[c], colours[i][c], 2) << names[i];
    }
    // The wide picture fits inside, centred: black above and below it.
    EXPECT_EQ(shown[2][0], (std::array<uint8_t, 3>{0, 0, 0}));
  }

  // Inputs that are no pictures, and a GIF among pictures, are a user error,
  // and nothing is written.
  std::ofstream(temp / "source.gif") << "GIF89a";
  fs::remove(temp / "pictures.gif");
  for (const std::vector<std::string>& inputs :
       {std::vector<std::string>{shots + "/" + "notes.txt", shots + "/" + names[0]},
        std::vector<std::string>{shots + "/" + names[0], temp / "source.gif"}}) {
    std::vector<std::string> args{"convert"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    args.push_back("-o");
    args.push_back(temp / "pictures.gif");
    const CliRun run = RunCli(temp, args);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_FALSE(fs::exists(temp / "pictures.gif"));
  }
}

// Which pixels of the screen some frame has drawn (not left transparent),
// after each frame; frames keep what is under them.
std::vector<std::vector<bool>> DrawnPixels(const GiflibImage& gif) {
  std::vector<std::vector<bool>> after;
  std::vector<bool> drawn(size_t(gif.width) * gif.height, false);
  for (const GiflibFrame& f : gif.frames) {
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x)
        if (f.pixels[size_t(y) * f.width + x] != f.transparent) drawn[size_t(y + f.top) * gif.width + x + f.left] = true;
    after.push_back(drawn);
  }
  return after;
}

TEST(ConvertSources, TransparentCornersShowWhatIsBehind) {
  TempFolder temp;
  // Three pictures of 256 colours and more, so no table has an entry to spare.
  std::vector<std::string> args{"convert"};
  for (int n = 0; n < 3; ++n) {
    TBitmap picture(120, 90, pf24bit);
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 120; ++x) picture.SetPixel(x, y, RGB(uint8_t(x * 2), uint8_t(y * 2), uint8_t(x + y + 60 * n)));
    const std::string path = temp / ("p" + std::to_string(n) + ".png");
    WritePngFile(picture.View(), path);
    args.push_back(path);
  }
  args.insert(args.end(), {"-o", temp / "corners.gif", "--transparent-corners"});
  for (const bool smaller : {false, true}) {
    if (smaller) args.push_back("--smaller-size");
    const CliRun run = RunCli(temp, args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const GiflibImage gif = DecodeWithGiflib(ReadBytes(temp / "corners.gif"));
    const auto drawn = DrawnPixels(gif);
    ASSERT_EQ(drawn.size(), 3u);
    for (const auto& after : drawn) {
      for (const auto& [x, y] : {std::pair{0, 0}, {119, 0}, {0, 89}, {119, 89}, {3, 3}, {116, 86}})
        EXPECT_FALSE(after[size_t(y) * 120 + x]) << x << "," << y << (smaller ? " smaller" : "");
      for (const auto& [x, y] : {std::pair{60, 45}, {60, 0}, {0, 45}, {119, 45}, {40, 40}})
        EXPECT_TRUE(after[size_t(y) * 120 + x]) << x << "," << y << (smaller ? " smaller" : "");
    }
  }
}

}  // namespace
