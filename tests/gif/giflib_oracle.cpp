/*
 * A smaller giflib wrapper for the writer tests. DecodeWithGiflib slurps bytes and keeps only what
 * those tests compare: sizes, colour tables, pixels, per-frame delay, transparency and disposal,
 * comments, and the NETSCAPE loop count. EncodeWithGiflib writes one frame against a grey global
 * table. ShownAfterEachFrame composites decoded frames onto a screen and applies each frame's
 * disposal. BgrOf flattens a picture to BGR bytes.
 */
#include "giflib_oracle.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {
struct Reader {
  const std::vector<uint8_t>* bytes;
  size_t pos;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int count) {
  auto* r = static_cast<Reader*>(gif->UserData);
  // Returns a short count once fewer bytes remain than requested, 0 at the end.
  const size_t n = std::min<size_t>(static_cast<size_t>(count), r->bytes->size() - r->pos);
  std::memcpy(out, r->bytes->data() + r->pos, n);
  r->pos += n;
  return static_cast<int>(n);
}

int WriteToMemory(GifFileType* gif, const GifByteType* data, int count) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + count);
  return count;
}

std::vector<std::array<uint8_t, 3>> Colors(const ColorMapObject* map) {
  std::vector<std::array<uint8_t, 3>> colors;
  if (map == nullptr) return colors;
  for (int i = 0; i < map->ColorCount; ++i)
    colors.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
  return colors;
}
}  // namespace

GiflibImage DecodeWithGiflib(const std::vector<uint8_t>& bytes) {
  Reader reader{&bytes, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
  if (gif == nullptr) throw std::runtime_error(GifErrorString(error));
  if (DGifSlurp(gif) != GIF_OK) {
    const std::string message = GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    throw std::runtime_error(message);
  }
  GiflibImage image;
  image.width = gif->SWidth;
  image.height = gif->SHeight;
  image.globalColors = Colors(gif->SColorMap);
  // Frame and trailing extensions share this scan. Graphic control data only lands when a frame is
  // given. Each comment extension contributes only its first sub-block, because later sub-blocks
  // carry CONTINUE_EXT_FUNC_CODE.
  auto scanExtensions = [&](int count, const ExtensionBlock* blocks, GiflibFrame* frame) {
    for (int i = 0; i < count; ++i) {
      const ExtensionBlock& b = blocks[i];
      if (b.Function == GRAPHICS_EXT_FUNC_CODE && frame != nullptr) {
        GraphicsControlBlock gcb;
        DGifExtensionToGCB(b.ByteCount, b.Bytes, &gcb);
        frame->delay = gcb.DelayTime;
        frame->transparent = gcb.TransparentColor;
        frame->disposal = gcb.DisposalMode;
      } else if (b.Function == COMMENT_EXT_FUNC_CODE) {
        image.comments.emplace_back(reinterpret_cast<const char*>(b.Bytes), b.ByteCount);
      } else if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                 std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 && i + 1 < count &&
                 blocks[i + 1].ByteCount >= 3 && blocks[i + 1].Bytes[0] == 1) {
        // The loop count is the little-endian pair after the leading 1 in the following sub-block;
        // for example 01 03 00 gives 3.
        image.loopCount = blocks[i + 1].Bytes[1] | (blocks[i + 1].Bytes[2] << 8);
      }
    }
  };
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& saved = gif->SavedImages[i];
    GiflibFrame frame;
    frame.left = saved.ImageDesc.Left;
    frame.top = saved.ImageDesc.Top;
    frame.width = saved.ImageDesc.Width;
    frame.height = saved.ImageDesc.Height;
    frame.interlaced = saved.ImageDesc.Interlace;
    frame.localColors = Colors(saved.ImageDesc.ColorMap);
    frame.pixels.assign(saved.RasterBits,
                        saved.RasterBits + static_cast<size_t>(frame.width) * frame.height);
    scanExtensions(saved.ExtensionBlockCount, saved.ExtensionBlocks, &frame);
    image.frames.push_back(std::move(frame));
  }
  scanExtensions(gif->ExtensionBlockCount, gif->ExtensionBlocks, nullptr);
  DGifCloseFile(gif, &error);
  return image;
}

std::vector<uint8_t> EncodeWithGiflib(int width, int height, int depth,
                                      const std::vector<uint8_t>& pixels, bool interlaced) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToMemory, &error);
  if (gif == nullptr) throw std::runtime_error(GifErrorString(error));
  // The table has 2^depth grey entries with entry i = (i, i, i), and the frame has no local table;
  // depth also serves as colour resolution.
  ColorMapObject* map = GifMakeMapObject(1 << depth, nullptr);
  for (int i = 0; i < (1 << depth); ++i) map->Colors[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
  EGifPutScreenDesc(gif, width, height, depth, 0, map);
  EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr);
  std::vector<uint8_t> row(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    std::memcpy(row.data(), pixels.data() + static_cast<size_t>(y) * width, width);
    EGifPutLine(gif, row.data(), width);
  }
  GifFreeMapObject(map);
  EGifCloseFile(gif, &error);
  return out;
}

// The screen starts all black, and a frame uses its local table or else the global one. A frame
// with disposal 3 has the screen saved before drawing and restored after its picture is recorded.
// Disposal 2 clears the frame's rectangle to black afterwards, and other modes leave the drawing
// in place.
std::vector<GiflibPicture> ShownAfterEachFrame(const GiflibImage& gif) {
  std::vector<GiflibPicture> shown;
  GiflibPicture screen(size_t(gif.width) * gif.height), saved;
  for (const GiflibFrame& f : gif.frames) {
    const auto& colours = f.localColors.empty() ? gif.globalColors : f.localColors;
    if (f.disposal == 3) saved = screen;
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x) {
        const uint8_t index = f.pixels[size_t(y) * f.width + x];
        // Indices equal to the transparent index leave the screen as it is; with -1 a uint8_t
        // index never matches, so every pixel is drawn, and at() throws for an index past the
        // table.
        if (index != f.transparent) screen[size_t(y + f.top) * gif.width + x + f.left] = colours.at(index);
      }
    }
    shown.push_back(screen);
    if (f.disposal == 2) {
      for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) screen[size_t(y + f.top) * gif.width + x + f.left] = {0, 0, 0};
      }
    } else if (f.disposal == 3) {
      screen = saved;
    }
  }
  return shown;
}

std::vector<uint8_t> BgrOf(const GiflibPicture& picture) {
  std::vector<uint8_t> bgr;
  bgr.reserve(picture.size() * 3);
  // Each pixel is written as 3 bytes in blue, green, red order.
  for (const auto& rgb : picture) bgr.insert(bgr.end(), {rgb[2], rgb[1], rgb[0]});
  return bgr;
}
