// Any bytes opened as a GIF frame source: loaded by the GIF reader, then every
// frame composited as a viewer shows it. A clear error or pictures, never a
// crash.
#include <cstddef>
#include <cstdint>

#include "assembly/gif_compositor.h"
#include "fuzz/gif/fuzzed_gif.h"
#include "gif/gif_image.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream stream;
  PrepareFuzzedGif(data, size, stream);
  TGIFImage image;
  IgnoreWarnings(image);
  try {
    image.LoadFromStream(&stream);
    TGifCompositor screen(image);
    unsigned sum = 0;
    for (int i = 0; i < image.Frames->ItemCount(); ++i) {
      const TPixelView shown = screen.Draw(*image.Frames->Frame(i));
      if (!shown.Empty()) sum += shown.Row(shown.height - 1)[shown.width * 3 - 1];
      sum += unsigned(ViewerDelayMs(*image.Frames->Frame(i)));
    }
    if (sum == 0xFFFFFFFF) __builtin_trap();  // keeps the reads
  } catch (const Exception&) {
  }
  return 0;
}
