// Arbitrary bytes loaded into the PNG picture class, as a picture given to
// the command line is.
#include <cstddef>
#include <cstdint>

#include "platform/exceptions.h"
#include "platform/png/png_codec.h"
#include "platform/png/png_image.h"
#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Headers may promise pictures of gigabytes; keep each run small.
  SetMaxPngDecodePixels(4 << 20);
  TMemoryStream stream;
  if (size) stream.WriteBuffer(data, static_cast<int64_t>(size));
  stream.SetPosition(0);
  TPNGImage png;
  try {
    png.LoadFromStream(&stream);
  } catch (const Exception&) {
  }
  return 0;
}
