// Any bytes through TGIFImage::LoadFromStream: a clear GIF error or an image,
// never a crash. What loads is rendered and written back as well.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "fuzz/gif/fuzzed_gif.h"
#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream stream;
  PrepareFuzzedGif(data, size, stream);
  TGIFImage image;
  IgnoreWarnings(image);
  try {
    image.LoadFromStream(&stream);
  } catch (const Exception&) {
    if (stream.Position() != 0) __builtin_trap();  // a failed load restores the stream
  }
  // The same bytes described without keeping pixels, as `gif info` reads them.
  stream.SetPosition(0);
  TGIFImage bare;
  bare.LoadPixels = false;
  IgnoreWarnings(bare);
  try {
    bare.LoadFromStream(&stream);
  } catch (const Exception&) {
  }
  try {
    for (int i = 0; i < image.Frames->ItemCount(); ++i) image.Frames->Frame(i)->RenderedBitmap();
    image.ScreenBitmap();
    TMemoryStream out;
    image.SaveToStream(&out);
  } catch (const Exception&) {
    // Writing refuses some of what reading accepts (an image without frames).
  }
  return 0;
}
