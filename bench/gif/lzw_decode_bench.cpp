// Decoding speed: TGIFImage::LoadFromStream against giflib's DGifSlurp, both
// reading the same GIF bytes from memory: one 640 x 480 frame of 8-bit
// indices ("natural", "noise", "flat" as in the encoder benchmark), written
// by giflib so that neither side reads its own encoder's output.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/gif/bench_pictures.h"
#include "gif/gif_image.h"
#include "platform/stream.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// This is giflib's write callback. It appends each chunk to the vector given as UserData to
// EGifOpen. Returning length tells giflib that every byte was taken.
int AppendToVector(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// Writes the picture as a complete in-memory GIF, so both decoders read identical bytes.
std::vector<uint8_t> EncodeWithGiflib(const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendToVector, &error);
  std::vector<GifColorType> colors(256);
  // Only indices are compared after decoding, so these colours just need to fill 256 entries.
  for (int i = 0; i < 256; ++i) colors[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
  ColorMapObject* map = GifMakeMapObject(256, colors.data());
  // No global colour map is written. The 256-entry map goes with the image descriptor as a local
  // map, and the frame is not interlaced.
  EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, nullptr);
  EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, map);
  for (int y = 0; y < kHeight; ++y)
    EGifPutLine(gif, const_cast<GifPixelType*>(pixels.data() + y * kWidth), kWidth);
  // Errors are checked only at close. A failure there aborts the benchmark setup with an
  // exception.
  if (EGifCloseFile(gif, &error) == GIF_ERROR) throw std::runtime_error("giflib could not encode");
  GifFreeMapObject(map);
  return out;
}

// A read cursor over a byte vector. pos counts the bytes already handed to giflib.
struct MemoryReader {
  const std::vector<uint8_t>* bytes;
  size_t pos;
};

int ReadFromMemory(GifFileType* gif, GifByteType* data, int length) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  // The min stops the copy at the end of the data. With 100 bytes, pos 96 and length 10, only 4
  // bytes are copied; at the end, 0 is returned.
  const size_t n = std::min<size_t>(length, reader->bytes->size() - reader->pos);
  std::memcpy(data, reader->bytes->data() + reader->pos, n);
  reader->pos += n;
  return static_cast<int>(n);
}

// Encoding and filling the stream happen once, outside the timed loop. Each iteration rewinds the
// same stream and reloads the same TGIFImage, so only the load is timed.
void BM_LzwDecode_Vaglo(benchmark::State& state, const std::string& content) {
  const std::vector<uint8_t> pixels = MakeBenchPicture(content, kWidth, kHeight);
  const std::vector<uint8_t> file = EncodeWithGiflib(pixels);
  TMemoryStream stream;
  stream.WriteBuffer(file.data(), static_cast<int64_t>(file.size()));
  TGIFImage image;
  for (auto _ : state) {
    stream.SetPosition(0);
    image.LoadFromStream(&stream);
    benchmark::DoNotOptimize(image.Frames->Frame(0)->Pixels.get());
  }
  TGIFSubImage* frame = image.Frames->Frame(0);
  // After timing, the decoded indices must match the source byte for byte. Otherwise the result is
  // marked as an error rather than reported.
  if (std::memcmp(frame->Pixels.get(), pixels.data(), pixels.size()) != 0) state.SkipWithError("wrong pixels");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pixels.size()));
  // The compressed size is recorded so the three content kinds can be compared by ratio as well as
  // speed.
  state.counters["gif_bytes"] = static_cast<double>(file.size());
}

void BM_LzwDecode_Giflib(benchmark::State& state, const std::string& content) {
  const std::vector<uint8_t> pixels = MakeBenchPicture(content, kWidth, kHeight);
  const std::vector<uint8_t> file = EncodeWithGiflib(pixels);
  for (auto _ : state) {
    // A fresh cursor at position 0 per iteration means open, full slurp and close are all timed on
    // the giflib side.
    MemoryReader reader{&file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
    if (gif == nullptr || DGifSlurp(gif) == GIF_ERROR) {
      // Breaking out ends the timing loop at once, so no further iterations run on a file that
      // giflib rejected.
      state.SkipWithError("giflib could not decode");
      break;
    }
    benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
    DGifCloseFile(gif, &error);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pixels.size()));
}

}  // namespace

// The names put both decoders for one content kind side by side in the report.
BENCHMARK_CAPTURE(BM_LzwDecode_Vaglo, natural, std::string("natural"))->Name("BM_LzwDecode/natural/vaglo");
BENCHMARK_CAPTURE(BM_LzwDecode_Giflib, natural, std::string("natural"))->Name("BM_LzwDecode/natural/giflib");
BENCHMARK_CAPTURE(BM_LzwDecode_Vaglo, noise, std::string("noise"))->Name("BM_LzwDecode/noise/vaglo");
BENCHMARK_CAPTURE(BM_LzwDecode_Giflib, noise, std::string("noise"))->Name("BM_LzwDecode/noise/giflib");
BENCHMARK_CAPTURE(BM_LzwDecode_Vaglo, flat, std::string("flat"))->Name("BM_LzwDecode/flat/vaglo");
BENCHMARK_CAPTURE(BM_LzwDecode_Giflib, flat, std::string("flat"))->Name("BM_LzwDecode/flat/giflib");

BENCHMARK_MAIN();
