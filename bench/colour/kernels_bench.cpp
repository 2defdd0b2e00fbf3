// The colour kernels a worker runs on each frame of a Best Quality convert,
// one by one, on real frames: the octree count, the colour sample, the
// palette refinement, the screen-area scan, the Floyd-Steinberg mapping and
// the nearest-colour mapping, then the whole reduction. Each iteration works
// on the next frame of a clip, so the caches see frames as a convert does.
//
//   bench_colour_kernels --frames=DIR [benchmark flags]
//
// DIR holds clips of raw Bgr24 frames named NAME_WIDTHxHEIGHT.bgr, one frame
// after the other (bench/colour/kernels.sh makes them with FFmpeg). Times are
// per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "colour/colour_lookup.h"
#include "colour/dib.h"
#include "colour/dither_engines.h"
#include "colour/octree_quantizer.h"
#include "colour/palette_refinement.h"
#include "colour/palettes.h"
#include "colour/reduce_colors.h"
#include "colour/screen_areas.h"
#include "platform/pixel_view.h"

namespace {

// Best Quality keeps one entry of the table free.
constexpr int32_t kColours = 255;

struct TClip {
  std::string name;
  int width = 0, height = 0;
  std::vector<std::vector<uint8_t>> frames;

  // k wraps around the frame count, so iteration counters can run past the clip's end: with 3
  // frames, k = 7 gives frame 1.
  TPixelView View(size_t k) const {
    return {TPixelLayout::Bgr24, width, height, ptrdiff_t(width) * 3, frames[k % frames.size()].data()};
  }
};

// For "street_640x360.bgr" the cut falls at the last '_', so sscanf reads 640 and 360 and the name
// is "street". Returns false for a missing or non-positive size, and also for a file with no whole
// frame.
bool LoadClip(const std::filesystem::path& path, TClip& clip) {
  const std::string stem = path.stem().string();
  const size_t cut = stem.rfind('_');
  if (cut == std::string::npos || std::sscanf(stem.c_str() + cut + 1, "%dx%d", &clip.width, &clip.height) != 2 ||
      clip.width <= 0 || clip.height <= 0)
    return false;
  clip.name = stem.substr(0, cut);
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t frame = size_t(clip.width) * size_t(clip.height) * 3;
  // Bytes left after the last whole frame are dropped.
  for (size_t at = 0; at + frame <= bytes.size(); at += frame)
    clip.frames.emplace_back(bytes.begin() + ptrdiff_t(at), bytes.begin() + ptrdiff_t(at + frame));
  return !clip.frames.empty();
}

// Rows of a view as the quantizer reads them.
class TRows final : public TDIB {
 public:
  // Hands the quantizer the view's rows in place through RowAddress; the cast only removes const
  // from the clip's own bytes.
  explicit TRows(const TPixelView& view) : TDIB(nullptr, pf24bit), view_(view) {
    FWidth = view.width;
    FHeight = view.height;
  }
  void* RowAddress(int32_t row) override { return const_cast<uint8_t*>(view_.Row(row)); }

 private:
  TPixelView view_;
};

// What the kernels after the table need of each frame, made once.
struct TPrepared {
  // Built by OptimalColours; Map looks colours up in it.
  TPaletteColours table;
  std::vector<uint32_t> seed;  // the octree's table, 0x00RRGGBB
  std::vector<TWeightedColour> histogram;
};

std::vector<TWeightedColour> Sample(const TPixelView& view) {
  const int64_t pixels = int64_t(view.width) * view.height;
  // The second argument is max(16384, pixels / 8): a 640 x 360 frame has 230400 pixels, so 28800.
  TColourSample sample(pixels, int32_t(std::max<int64_t>(1 << 14, pixels / 8)));
  // Each row is added with the row above it; the first row gets null.
  for (int y = 0; y < view.height; ++y) sample.AddRow(view.Row(y), y > 0 ? view.Row(y - 1) : nullptr, view.width);
  return sample.Histogram();
}

std::vector<TPrepared> Prepare(const TClip& clip) {
  std::vector<TPrepared> prepared(clip.frames.size());
  for (size_t k = 0; k < clip.frames.size(); ++k) {
    TRows rows(clip.View(k));
    // The table is made outside the timed loops, so the Map benchmark times only the mapping.
    prepared[k].table = OptimalColours(rows, kColours, 8, false);
    TColorQuantizer quantizer(kColours, 8);
    quantizer.AddPicture(rows);
    TRGBQuad table[256] = {};
    quantizer.ReadColorTable(table);
    // Only the first LeafCount entries are read, so the seed's size is the octree's leaf count.
    for (int i = 0; i < quantizer.LeafCount(); ++i)
      prepared[k].seed.push_back(uint32_t(table[i].rgbRed) << 16 | uint32_t(table[i].rgbGreen) << 8 |
                                 table[i].rgbBlue);
    // Refinement refines the seed against this histogram.
    prepared[k].histogram = Sample(clip.View(k));
  }
  return prepared;
}

void Octree(benchmark::State& state, const TClip* clip) {
  size_t k = 0;
  for (auto _ : state) {
    const TPixelView view = clip->View(k++);
    TColorQuantizer quantizer(kColours, 8);
    // Rows go in through AddPixels, so no TRows wrapper is timed.
    for (int y = 0; y < view.height; ++y) quantizer.AddPixels(view.Row(y), view.width);
    benchmark::DoNotOptimize(quantizer.LeafCount());
  }
}

void ColourSample(benchmark::State& state, const TClip* clip) {
  size_t k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Sample(clip->View(k++)).size());
}

void Refinement(benchmark::State& state, const TClip* clip, const std::vector<TPrepared>* prepared) {
  size_t k = 0;
  for (auto _ : state) {
    const TPrepared& p = (*prepared)[k++ % prepared->size()];
    // Each iteration refines a fresh copy of the seed, so every run starts from the same octree
    // table and not from the last run's result.
    std::vector<uint32_t> palette = p.seed;
    RefinePalette(palette.data(), int32_t(palette.size()), 0, int32_t(palette.size()), p.histogram);
    benchmark::DoNotOptimize(palette.data());
  }
  (void)clip;
}

void ScreenAreas(benchmark::State& state, const TClip* clip) {
  size_t k = 0;
  // One TScreenAreas object is reused across frames; its rows are read only when Scan returns
  // true.
  TScreenAreas areas;
  for (auto _ : state) {
    const TPixelView view = clip->View(k++);
    if (areas.Scan(view))
      for (int y = 0; y < view.height; ++y) benchmark::DoNotOptimize(areas.Row(y));
  }
}

// Maps every row of the frame onto its table as the reduction does.
void Map(benchmark::State& state, const TClip* clip, const std::vector<TPrepared>* prepared, bool floyd) {
  size_t k = 0;
  // The index buffer is sized once for the clip and overwritten by each frame.
  std::vector<uint8_t> indices(size_t(clip->width) * size_t(clip->height));
  TScreenAreas areas;
  for (auto _ : state) {
    const TPixelView view = clip->View(k);
    // Both the view and the prepared entry wrap modulo the frame count, so they always describe
    // the same frame.
    const TPrepared& p = (*prepared)[k++ % prepared->size()];
    // The screen-area scan is left out of the time, and it runs only for Floyd-Steinberg.
    state.PauseTiming();
    const bool plain = floyd && areas.Scan(view);
    state.ResumeTiming();
    // The lookup is built inside the timed loop, so its construction counts toward each frame.
    TFastColorLookup lookup(p.table);
    std::unique_ptr<TDitherEngine> engine;
    TFloydSteinbergDitherer* fs = nullptr;
    if (floyd) {
      // engine owns the ditherer and fs keeps a plain pointer to it, so SetPlainPixels can be
      // called on it.
      auto owned = std::make_unique<TFloydSteinbergDitherer>(view.width, &lookup, TFloydSteinbergDitherer::kDeadZone,
                                                             TFloydSteinbergDitherer::kFittedErrorLimit);
      fs = owned.get();
      engine = std::move(owned);
    } else {
      engine = std::make_unique<TDitherEngine>(view.width, &lookup);
    }
    for (int y = 0; y < view.height; ++y) {
      // Plain pixels are set per row before that row is mapped, and only when the scan succeeded.
      if (plain) fs->SetPlainPixels(areas.Row(y));
      engine->MapRow(view.Row(y), indices.data() + size_t(y) * size_t(view.width));
      engine->EndRow();
    }
    benchmark::DoNotOptimize(indices.data());
  }
}

void WholeReduction(benchmark::State& state, const TClip* clip, TDitherMethod dither) {
  size_t k = 0;
  std::vector<uint8_t> indices(size_t(clip->width) * size_t(clip->height));
  // Indexed output over the shared buffer, one byte per pixel, stride equal to the width.
  const TMutablePixelView out{TPixelLayout::Indexed8, clip->width, clip->height, clip->width, indices.data()};
  for (auto _ : state) {
    TPaletteColours colours;
    // Times the whole path, with a fresh colour table built for every frame, at kColours entries.
    ReduceViewColors(clip->View(k++), crOptimized, dither, 8, nullptr, out, colours, nullptr, kColours);
    benchmark::DoNotOptimize(indices.data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  std::vector<char*> rest;
  // argv[0] goes into rest as well, because benchmark::Initialize expects the program name first;
  // every flag except --frames= is passed on.
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--frames=", 9) == 0)
      folder = argv[i] + 9;
    else
      rest.push_back(argv[i]);
  }
  if (folder.empty()) {
    std::fprintf(stderr, "bench_colour_kernels: give --frames=DIR (see bench/colour/kernels.sh)\n");
    return 1;
  }
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".bgr") paths.push_back(entry.path());
  // Sorting keeps the registration order stable between runs.
  std::sort(paths.begin(), paths.end());
  // Clips and their prepared tables live until the end: the benchmarks point at them.
  static std::vector<std::unique_ptr<TClip>> clips;
  static std::vector<std::unique_ptr<std::vector<TPrepared>>> prepared;
  for (const auto& path : paths) {
    auto clip = std::make_unique<TClip>();
    // A clip that fails to load is skipped without a message.
    if (!LoadClip(path, *clip)) continue;
    // Preparing runs before any benchmark, so its cost is not timed.
    prepared.push_back(std::make_unique<std::vector<TPrepared>>(Prepare(*clip)));
    const TClip* c = clip.get();
    const std::vector<TPrepared>* p = prepared.back().get();
    // Registers each kernel as "kernel/clip" with times in microseconds.
    const auto add = [&](const char* kernel, auto&&... args) {
      benchmark::RegisterBenchmark((std::string(kernel) + "/" + c->name).c_str(), args...)
          ->Unit(benchmark::kMicrosecond);
    };
    add("octree", Octree, c);
    add("colour_sample", ColourSample, c);
    add("refinement", Refinement, c, p);
    add("screen_areas", ScreenAreas, c);
    add("map_floyd", Map, c, p, true);
    add("map_nearest", Map, c, p, false);
    add("reduce_floyd", WholeReduction, c, dtFloydSteinberg);
    add("reduce_nearest", WholeReduction, c, dtNearest);
    // Moving the unique_ptr keeps the TClip where it is, so c stays valid.
    clips.push_back(std::move(clip));
  }
  if (clips.empty()) {
    std::fprintf(stderr, "bench_colour_kernels: no NAME_WxH.bgr clips in %s\n", folder.c_str());
    return 1;
  }
  // Initialize removes the flags it takes and lowers count; anything left over is unrecognised and
  // ends the run with 1.
  int count = int(rest.size());
  benchmark::Initialize(&count, rest.data());
  if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
