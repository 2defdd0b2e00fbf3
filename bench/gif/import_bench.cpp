// Importing a true-colour picture into a frame: the frame import as it is
// (reduction straight into the frame's index rows) beside the bitmap road it
// replaced (reduce into a new 8-bit bitmap, read that back and copy its rows
// and colour table into the frame), rebuilt here from the same public pieces.
// Web-safe palette without dithering (the library's default) and an optimized
// palette with Floyd-Steinberg, at 640 x 480 and 1920 x 1080. Items are pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "colour/dib.h"
#include "colour/reduce_colors.h"
#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

namespace {

// Gradients with a ripple and a little noise: many colours, smooth ramps.
std::unique_ptr<TBitmap> TrueColorPicture(int width, int height) {
  auto bitmap = std::make_unique<TBitmap>(width, height, pf24bit);
  uint32_t seed = 12345;
  for (int y = 0; y < height; ++y) {
    auto* row = static_cast<uint8_t*>(bitmap->ScanLine(y));
    for (int x = 0; x < width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = int(seed >> 29);
      row[3 * x] = uint8_t(255 - (x + y) * 255 / (width + height) + noise);
      row[3 * x + 1] = uint8_t(y * 250 / height + ((x / 16 + y / 16) % 2) * 4);
      row[3 * x + 2] = uint8_t(x * 250 / width + noise);
    }
  }
  return bitmap;
}

void UseSettings(bool optimized) {
  GIFDefaultReductionMethod = optimized ? crOptimized : crWebSafe216;
  GIFDefaultDitherMethod = optimized ? dtFloydSteinberg : dtNearest;
  GIFDefaultQuantizeBits = 8;
}

// The frame import: reduction into the frame's own rows.
void BM_ImportIntoRows(benchmark::State& state) {
  const auto picture = TrueColorPicture(int(state.range(0)), int(state.range(1)));
  UseSettings(state.range(2) != 0);
  for (auto _ : state) {
    TGIFSubImage frame(nullptr);
    frame.Assign(picture.get());
    benchmark::DoNotOptimize(frame.Pixels.get());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

// The bitmap road: a reduced 8-bit bitmap, read back row by row.
void BM_ImportThroughBitmap(benchmark::State& state) {
  const auto picture = TrueColorPicture(int(state.range(0)), int(state.range(1)));
  UseSettings(state.range(2) != 0);
  for (auto _ : state) {
    TGIFSubImage frame(nullptr);
    frame.SetImageWidth(picture->Width());
    frame.SetImageHeight(picture->Height());
    frame.FrameBitmap = ReduceBitmapColors(picture.get(), GIFDefaultReductionMethod, GIFDefaultDitherMethod,
                                           GIFDefaultQuantizeBits, nullptr);
    frame.AllocatePixels();
    TDIBReader reader(frame.FrameBitmap.get(), pf8bit);
    frame.LocalColorMap->ImportFromDIBSection(frame.FrameBitmap->Canvas()->Handle());
    for (int y = 0; y < frame.ImageHeight(); ++y) {
      std::memcpy(frame.IndexRow(y), reader.RowAddress(y), size_t(frame.ImageWidth()));
    }
    benchmark::DoNotOptimize(frame.Pixels.get());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int optimized : {0, 1}) {
    b->Args({640, 480, optimized});
    b->Args({1920, 1080, optimized});
  }
  b->ArgNames({"w", "h", "optimized"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ImportThroughBitmap)->Apply(Sizes);
BENCHMARK(BM_ImportIntoRows)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
