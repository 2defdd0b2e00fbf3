// Arbitrary bytes loaded into the JPEG picture class, as a frame file is.
#include <cstddef>
#include <cstdint>

#include "platform/exceptions.h"
#include "platform/jpeg/jpeg_codec.h"
#include "platform/jpeg/jpeg_image.h"
#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Headers may promise pictures of gigabytes; keep each run small.
  jpeg_detail::SetMaxDecodePixels(4 << 20);
  int width = 0, height = 0;
  jpeg_detail::ReadSize(data, size, width, height);  // the header alone, as `gif make` sizes pictures
  TMemoryStream stream;
  if (size) stream.WriteBuffer(data, static_cast<int64_t>(size));
  stream.SetPosition(0);
  TJPEGImage jpeg;
  try {
    jpeg.LoadFromStream(&stream);
    jpeg.Bitmap();
  } catch (const Exception&) {
  }
  return 0;
}
