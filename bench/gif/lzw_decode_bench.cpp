// Decoding speed: our LZW decoder against giflib's on the same GIF bytes.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <random>
#include <stdexcept>
#include <vector>

#include "gif/lzw_decoder.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

std::vector<uint8_t> MakePixels(const std::string& content) {
  std::vector<uint8_t> px(kWidth * kHeight);
  std::mt19937 rng(1);
  if (content == "flat") {
    std::fill(px.begin(), px.end(), 17);
  } else if (content == "noise") {
    for (auto& p : px) p = static_cast<uint8_t>(rng());
  } else {
    // gradients + edges + texture, error-diffused to a 6x7x6 cube
    std::vector<float> err(kWidth * 3 * 2);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        float r = 128 + 100 * std::sin(x / 60.0f) * std::cos(y / 45.0f);
        float g = (x + y) * 255.0f / (kWidth + kHeight);
        float b = ((x / 80 + y / 60) % 2) ? 200.0f : 40.0f;
        r += (rng() % 21) - 10.0f;
        int ri = std::clamp(int(r / 51 + 0.5f), 0, 5), gi = std::clamp(int(g / 42.5f + 0.5f), 0, 6),
            bi = std::clamp(int(b / 51 + 0.5f), 0, 5);
        px[y * kWidth + x] = static_cast<uint8_t>(ri * 42 + gi * 6 + bi);
      }
    }
  }
  return px;
}

int Write(GifFileType* gif, const GifByteType* data, int n) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

std::vector<uint8_t> EncodeWithGiflib(const std::vector<uint8_t>& px) {
  std::vector<uint8_t> out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, Write, &err);
  std::vector<GifColorType> colors(256);
  ColorMapObject* map = GifMakeMapObject(256, colors.data());
  EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr);
  for (int y = 0; y < kHeight; ++y) EGifPutLine(gif, const_cast<uint8_t*>(&px[y * kWidth]), kWidth);
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
  return out;
}

struct Mem : gif_detail::LzwInput {
  const uint8_t* p;
  const uint8_t* end;
  bool ReadByte(uint8_t& b) override {
    if (p == end) return false;
    b = *p++;
    return true;
  }
  uint64_t Remaining() override { return end - p; }
  void ReadExact(uint8_t* d, size_t n) override {
    std::memcpy(d, p, n);
    p += n;
  }
  void Skip(uint64_t n) override { p += n; }
  void Warning(const char*) override {}
  [[noreturn]] void Fail(const char* m) override { throw std::runtime_error(m); }
};

void BM_Core(benchmark::State& state, const std::string& content) {
  const auto px = MakePixels(content);
  const auto gif = EncodeWithGiflib(px);
  const size_t start = 13 + 768 + 10;
  std::vector<uint8_t> out(px.size());
  for (auto _ : state) {
    Mem in;
    in.p = gif.data() + start + 1;
    in.end = gif.data() + gif.size();
    gif_detail::LzwDecoder d(in, gif[start]);
    d.DecodeRun(out.data(), out.size());
    d.Finish();
    benchmark::DoNotOptimize(out.data());
  }
  if (out != px) state.SkipWithError("mismatch");
  state.SetItemsProcessed(state.iterations() * px.size());
  state.counters["bytes"] = gif.size();
}

struct Src {
  const std::vector<uint8_t>* b;
  size_t pos;
};
int Read(GifFileType* gif, GifByteType* d, int n) {
  auto* s = static_cast<Src*>(gif->UserData);
  size_t k = std::min<size_t>(n, s->b->size() - s->pos);
  std::memcpy(d, s->b->data() + s->pos, k);
  s->pos += k;
  return int(k);
}

void BM_Giflib(benchmark::State& state, const std::string& content) {
  const auto px = MakePixels(content);
  const auto gif = EncodeWithGiflib(px);
  for (auto _ : state) {
    Src s{&gif, 0};
    int err;
    GifFileType* g = DGifOpen(&s, Read, &err);
    DGifSlurp(g);
    benchmark::DoNotOptimize(g->SavedImages[0].RasterBits);
    DGifCloseFile(g, &err);
  }
  state.SetItemsProcessed(state.iterations() * px.size());
}

BENCHMARK_CAPTURE(BM_Core, natural, std::string("natural"));
BENCHMARK_CAPTURE(BM_Giflib, natural, std::string("natural"));
BENCHMARK_CAPTURE(BM_Core, noise, std::string("noise"));
BENCHMARK_CAPTURE(BM_Giflib, noise, std::string("noise"));
BENCHMARK_CAPTURE(BM_Core, flat, std::string("flat"));
BENCHMARK_CAPTURE(BM_Giflib, flat, std::string("flat"));

}  // namespace

BENCHMARK_MAIN();
