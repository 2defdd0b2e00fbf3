// LZW encoding of one 8-bit 640 x 480 frame: Vaglo's TLZWEncoder against giflib's EGifPutLine
// on the same pixels. Items processed are pixels.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/gif/bench_pictures.h"
#include "gif/lzw_encoder.h"
#include "platform/stream.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The output stream is rewound, not recreated, so its buffer is reused. A fresh encoder is made
// each iteration, so its setup cost is timed.
void EncodeVaglo(benchmark::State& state, const std::vector<uint8_t>& pixels) {
  TMemoryStream out;
  for (auto _ : state) {
    out.SetPosition(0);
    TLZWEncoder encoder;
    encoder.Encode(&out, 8, kWidth, kHeight, false, pixels.data(), 256);
    benchmark::DoNotOptimize(out.Memory());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  // Because each encode starts at position 0, the final position is the size of one encoded frame.
  state.counters["bytes"] = double(out.Position());
}

int WriteToVector(GifFileType* gif, const GifByteType* data, int count) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + count);
  return count;
}

// giflib writes a whole file here, screen and image descriptors included. Its bytes counter
// therefore covers more than the encoder stream above.
void EncodeGiflib(benchmark::State& state, const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> out;
  // Reserving 1 MiB up front keeps vector growth out of the timing. clear() keeps the capacity
  // between iterations.
  out.reserve(1 << 20);
  // One colour map is made before the loop and freed after it, so map allocation is not timed.
  ColorMapObject* map = GifMakeMapObject(256, nullptr);
  std::vector<GifPixelType> row(kWidth);
  for (auto _ : state) {
    out.clear();
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
    EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr);
    for (int y = 0; y < kHeight; ++y) {
      // EGifPutLine takes a non-const row, so each row is copied into a scratch buffer instead of
      // passing the shared const picture.
      std::memcpy(row.data(), pixels.data() + size_t(y) * kWidth, kWidth);
      EGifPutLine(gif, row.data(), kWidth);
    }
    EGifCloseFile(gif, &error);
    benchmark::DoNotOptimize(out.data());
  }
  GifFreeMapObject(map);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  state.counters["bytes"] = double(out.size());
}

// Registration runs during static initialisation, before BENCHMARK_MAIN runs anything.
const bool kRegistered = [] {
  // The vector is static so the pictures outlive this lambda. Adding a fourth kind needs a larger
  // reserve, or push_back may reallocate and leave earlier captured pointers dangling.
  static std::vector<std::vector<uint8_t>> pictures;
  pictures.reserve(3);  // the benchmarks keep pointers to the pictures
  for (const char* kind : {"natural", "noise", "flat"}) {
    pictures.push_back(MakeBenchPicture(kind, kWidth, kHeight));
    const std::vector<uint8_t>* px = &pictures.back();
    benchmark::RegisterBenchmark((std::string("BM_LzwEncode/") + kind + "/vaglo").c_str(),
                                 [px](benchmark::State& s) { EncodeVaglo(s, *px); });
    benchmark::RegisterBenchmark((std::string("BM_LzwEncode/") + kind + "/giflib").c_str(),
                                 [px](benchmark::State& s) { EncodeGiflib(s, *px); });
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
