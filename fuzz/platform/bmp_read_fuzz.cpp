// Reads arbitrary bytes as a BMP file into a bitmap, then touches every
// pixel and writes the result back, as a caller of the picture would.
#include <cstddef>
#include <cstdint>

#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream stream;
  stream.WriteBuffer(data, int64_t(size));
  stream.SetPosition(0);
  TBitmap bitmap;
  try {
    bitmap.LoadFromStream(&stream);
  } catch (const Exception&) {
    return 0;
  }
  uint32_t sum = 0;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) sum += bitmap.Pixel(x, y);
  TMemoryStream out;
  bitmap.SaveToStream(&out);
  bitmap.SetPixelFormat(pf24bit);
  return sum == 0xFFFFFFFF ? 1 : 0;
}
