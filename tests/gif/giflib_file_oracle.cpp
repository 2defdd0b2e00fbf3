/*
 * Wraps giflib's encoder and decoder over in-memory byte vectors for the reader tests. Encode
 * opens an encoder whose write callback appends to a Sink. It then writes the screen descriptor,
 * each frame's extensions, descriptor and rows, then the trailing extensions, and closes. Decode
 * reads through a Source cursor callback with DGifSlurp and copies giflib's structures into the
 * File, Frame and Extension value types. Any giflib failure that is checked becomes
 * std::runtime_error.
 */
#include "tests/gif/giflib_file_oracle.h"

#include <gif_lib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace giflib_files {
namespace {

struct Sink {
  std::vector<uint8_t> bytes;
};

// Reports the full length as written every time, since appending to the vector has no partial
// outcome.
int WriteToSink(GifFileType* gif, const GifByteType* data, int length) {
  auto* sink = static_cast<Sink*>(gif->UserData);
  sink->bytes.insert(sink->bytes.end(), data, data + length);
  return length;
}

struct Source {
  const std::vector<uint8_t>* bytes;
  size_t pos = 0;
};

int ReadFromSource(GifFileType* gif, GifByteType* data, int length) {
  auto* src = static_cast<Source*>(gif->UserData);
  // Copies at most what remains, so once the data runs out the callback returns fewer bytes than
  // asked, and 0 at the end.
  size_t n = std::min<size_t>(length, src->bytes->size() - src->pos);
  std::memcpy(data, src->bytes->data() + src->pos, n);
  src->pos += n;
  return static_cast<int>(n);
}

ColorMapObject* MakeMap(const std::vector<Rgb>& map) {
  // An empty vector means no table and gives nullptr for giflib.
  if (map.empty()) return nullptr;
  std::vector<GifColorType> colors(map.size());
  for (size_t i = 0; i < map.size(); ++i) colors[i] = {map[i].r, map[i].g, map[i].b};
  ColorMapObject* object = GifMakeMapObject(static_cast<int>(map.size()), colors.data());
  // GifMakeMapObject returns null when the count is not a power of two; for example 3 colours
  // fail, while 4 succeed.
  if (!object) throw std::runtime_error("giflib: colour map size must be a power of two");
  return object;
}

std::vector<Rgb> FromMap(const ColorMapObject* map) {
  std::vector<Rgb> out;
  if (!map) return out;
  for (int i = 0; i < map->ColorCount; ++i)
    out.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
  return out;
}

void PutExtension(GifFileType* gif, const Extension& ext) {
  if (EGifPutExtensionLeader(gif, ext.function) == GIF_ERROR) throw std::runtime_error("giflib leader");
  for (const auto& block : ext.blocks)
    if (EGifPutExtensionBlock(gif, static_cast<int>(block.size()), block.data()) == GIF_ERROR)
      throw std::runtime_error("giflib block");
  if (EGifPutExtensionTrailer(gif) == GIF_ERROR) throw std::runtime_error("giflib trailer");
}

// DGifSlurp stores each sub-block as its own ExtensionBlock, and blocks marked
// CONTINUE_EXT_FUNC_CODE continue the preceding extension. For example {0xF9, CONTINUE, 0xFE}
// gives two Extensions, the first with two blocks. A continuation with nothing before it goes into
// a placeholder with function 0.
std::vector<Extension> FromBlocks(int count, const ExtensionBlock* blocks) {
  std::vector<Extension> out;
  for (int i = 0; i < count; ++i) {
    const ExtensionBlock& b = blocks[i];
    if (b.Function != CONTINUE_EXT_FUNC_CODE) out.push_back({b.Function, {}});
    if (out.empty()) out.push_back({0, {}});
    out.back().blocks.emplace_back(b.Bytes, b.Bytes + b.ByteCount);
  }
  return out;
}

}  // namespace

std::vector<uint8_t> Encode(const File& file) {
  Sink sink;
  int error = 0;
  GifFileType* gif = EGifOpen(&sink, WriteToSink, &error);
  if (!gif) throw std::runtime_error("giflib: EGifOpen failed");
  EGifSetGifVersion(gif, file.gif89);
  ColorMapObject* global = MakeMap(file.globalMap);
  if (EGifPutScreenDesc(gif, file.width, file.height, file.colorResolution, file.background, global) ==
      GIF_ERROR)
    throw std::runtime_error("giflib: screen");
  // The encoder keeps no use of this map after the call, so it is freed at once; the same holds
  // for local below.
  GifFreeMapObject(global);
  for (const Frame& frame : file.frames) {
    for (const auto& ext : frame.extensions) PutExtension(gif, ext);
    ColorMapObject* local = MakeMap(frame.localMap);
    if (EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, local) ==
        GIF_ERROR)
      throw std::runtime_error("giflib: image descriptor");
    GifFreeMapObject(local);
    // Interlaced frames take their rows in pass order.
    std::vector<int> order;
    if (frame.interlaced) {
      const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < frame.height; y += steps[pass]) order.push_back(y);
    } else {
      for (int y = 0; y < frame.height; ++y) order.push_back(y);
    }
    for (int y : order) {
      // Rows are addressed by display row y in the pixel vector; the const_cast is needed only
      // because EGifPutLine takes a non-const pointer.
      auto* row = const_cast<GifPixelType*>(frame.pixels.data() + static_cast<size_t>(y) * frame.width);
      if (EGifPutLine(gif, row, frame.width) == GIF_ERROR) throw std::runtime_error("giflib: line");
    }
  }
  for (const auto& ext : file.trailingExtensions) PutExtension(gif, ext);
  if (EGifCloseFile(gif, &error) == GIF_ERROR) throw std::runtime_error("giflib: close");
  // The sink is complete only after EGifCloseFile, which writes the trailer.
  return sink.bytes;
}

File Decode(const std::vector<uint8_t>& bytes) {
  Source source{&bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, ReadFromSource, &error);
  if (!gif) throw std::runtime_error(std::string("giflib: ") + GifErrorString(error));
  if (DGifSlurp(gif) == GIF_ERROR) {
    // Falls back to "error" when giflib has no string for the code.
    std::string message = GifErrorString(gif->Error) ? GifErrorString(gif->Error) : "error";
    DGifCloseFile(gif, &error);
    throw std::runtime_error("giflib: " + message);
  }
  File file;
  file.width = gif->SWidth;
  file.height = gif->SHeight;
  file.colorResolution = gif->SColorResolution;
  file.background = gif->SBackGroundColor;
  file.globalMap = FromMap(gif->SColorMap);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    Frame frame;
    frame.left = image.ImageDesc.Left;
    frame.top = image.ImageDesc.Top;
    frame.width = image.ImageDesc.Width;
    frame.height = image.ImageDesc.Height;
    frame.interlaced = image.ImageDesc.Interlace;
    frame.localMap = FromMap(image.ImageDesc.ColorMap);
    frame.pixels.assign(image.RasterBits,
                        image.RasterBits + static_cast<size_t>(frame.width) * frame.height);
    frame.extensions = FromBlocks(image.ExtensionBlockCount, image.ExtensionBlocks);
    file.frames.push_back(std::move(frame));
  }
  // Extensions after the last image are kept on the file-level list rather than on any frame.
  file.trailingExtensions = FromBlocks(gif->ExtensionBlockCount, gif->ExtensionBlocks);
  DGifCloseFile(gif, &error);
  return file;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  // Reads the whole file as raw bytes through stream iterators.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace giflib_files
