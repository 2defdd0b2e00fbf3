// ReduceBitmapColors on a 640 x 480 natural picture, and libimagequant
// quantizing and remapping the same picture to 256 colours, with and
// without dithering. Items are pixels, per second of the benchmark thread's
// CPU time. libimagequant would spread its work over OpenMP threads whose
// time that does not count, so it is held to one thread, like ours.
#include <benchmark/benchmark.h>
#include <libimagequant.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "colour/reduce_colors.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

uint8_t Clamp(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Gradients, hard-edged shapes, a woven texture and a little noise: the
// kind of frame a video gives, with many colours and smooth ramps.
std::unique_ptr<TBitmap> NaturalPicture() {
  auto bitmap = std::make_unique<TBitmap>(kWidth, kHeight, pf24bit);
  uint32_t seed = 12345;
  for (int y = 0; y < kHeight; ++y) {
    auto* row = static_cast<uint8_t*>(bitmap->ScanLine(y));
    for (int x = 0; x < kWidth; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = int(seed >> 28) - 8;
      int r = x * 255 / kWidth, g = y * 255 / kHeight, b = 255 - (x + y) * 255 / (kWidth + kHeight);
      const int dx = x - 200, dy = y - 240;
      if (dx * dx + dy * dy < 120 * 120) {  // a sunlit disc
        r = 250 - (dx * dx + dy * dy) / 120;
        g = 200 - (dx * dx + dy * dy) / 200;
        b = 40;
      }
      if (x > 420 && x < 600 && y > 80 && y < 400) {  // woven cloth
        const double t = std::sin(x * 0.35) * std::cos(y * 0.35);
        r = 90 + int(60 * t);
        g = 40 + int(30 * t);
        b = 120 + int(50 * t);
      }
      if (y > 420) {  // dark ground with grass texture
        r = 30 + int(seed >> 29);
        g = 80 + int((seed >> 24) & 31);
        b = 20;
      }
      row[3 * x] = Clamp(b + noise);
      row[3 * x + 1] = Clamp(g + noise);
      row[3 * x + 2] = Clamp(r + noise);
    }
  }
  return bitmap;
}

void ReduceVaglo(benchmark::State& state, TReductionMethod method, TDitherMethod dither) {
  auto source = NaturalPicture();
  for (auto _ : state) {
    auto result = ReduceBitmapColors(source.get(), method, dither, 8, nullptr);
    benchmark::DoNotOptimize(result->ScanLine(0));
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void ReduceImageQuant(benchmark::State& state, float ditherLevel) {
  auto source = NaturalPicture();
  std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
  for (int y = 0; y < kHeight; ++y) {
    const auto* row = static_cast<const uint8_t*>(source->ScanLine(y));
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* out = &rgba[(size_t(y) * kWidth + x) * 4];
      out[0] = row[3 * x + 2];
      out[1] = row[3 * x + 1];
      out[2] = row[3 * x];
      out[3] = 255;
    }
  }
  std::vector<uint8_t> indices(size_t(kWidth) * kHeight);
  for (auto _ : state) {
    liq_attr* attr = liq_attr_create();
    liq_set_max_colors(attr, 256);
    liq_image* image = liq_image_create_rgba(attr, rgba.data(), kWidth, kHeight, 0);
    liq_result* result = nullptr;
    if (liq_image_quantize(image, attr, &result) != LIQ_OK) {
      state.SkipWithError("libimagequant failed");
      break;
    }
    liq_set_dithering_level(result, ditherLevel);
    liq_write_remapped_image(result, image, indices.data(), indices.size());
    benchmark::DoNotOptimize(indices.data());
    liq_result_destroy(result);
    liq_image_destroy(image);
    liq_attr_destroy(attr);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK_CAPTURE(ReduceVaglo, optimized_floyd, crOptimized, dtFloydSteinberg)
    ->Name("BM_Reduce/optimized_floyd/vaglo")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReduceImageQuant, optimized_floyd, 1.0f)
    ->Name("BM_Reduce/optimized_floyd/libimagequant")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReduceVaglo, optimized_nearest, crOptimized, dtNearest)
    ->Name("BM_Reduce/optimized_nearest/vaglo")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReduceImageQuant, optimized_nearest, 0.0f)
    ->Name("BM_Reduce/optimized_nearest/libimagequant")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReduceVaglo, gray_floyd, crGray256, dtFloydSteinberg)
    ->Name("BM_Reduce/gray_floyd/vaglo")
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  omp_set_num_threads(1);
  // The web-safe lookup is a little arithmetic, so these show the cost of
  // each engine's error diffusion.
  const std::pair<const char*, TDitherMethod> engines[] = {{"stucki", dtStucki},
                                                           {"sierra", dtSierra},
                                                           {"jarvis", dtJarvisJudiceNinke},
                                                           {"stevenson", dtStevensonArce},
                                                           {"burkes", dtBurkes}};
  for (const auto& [name, dither] : engines) {
    const std::string label = std::string("BM_Reduce/websafe_") + name + "/vaglo";
    benchmark::RegisterBenchmark(label.c_str(), ReduceVaglo, crWebSafe216, dither)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
