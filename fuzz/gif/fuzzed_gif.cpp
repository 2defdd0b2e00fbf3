/*
 * Shared setup for the GIF fuzz targets: lowers the reader's frame pixel and memory budgets, loads
 * the bytes, and silences warnings.
 */
#include "fuzz/gif/fuzzed_gif.h"

#include <string>

#include "gif/gif_reader.h"

void PrepareFuzzedGif(const uint8_t* data, size_t size, TMemoryStream& stream) {
  // 1 << 18 is 262144 pixels a frame; 16 << 20 is 16 MiB.
  GIFMaxFramePixels = 1 << 18;
  GIFLoadMemoryBudget = 16 << 20;
  stream.WriteBuffer(data, static_cast<int64_t>(size));
  stream.SetPosition(0);
}

void IgnoreWarnings(TGIFImage& image) { image.WarningHandler = [](TObject*, int, const std::string&) {}; }
