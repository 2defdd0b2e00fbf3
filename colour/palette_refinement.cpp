#include "colour/palette_refinement.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "colour/nearest_entry.h"

namespace {

// At most this many passes; most pictures settle well before.
constexpr int kMaxPasses = 24;
// A pass that lowers the error by less than 1/kStopRatio of it ends the work.
// Lloyd passes creep: on smooth gradients the passes after the first few each
// gain a few tenths of a percent, and together about 0.35 dB (camera-like
// clips 0.15-0.5 dB, with butteraugli a little better too).
constexpr int64_t kStopRatio = 2000;

static_assert(1 + TColourSample::kSmoothBoost < 256, "a weight fits the key's top byte");

// How much a pixel's colour counts: see TColourSample.
uint32_t SmoothWeight(const uint8_t* px, const uint8_t* left, const uint8_t* right, const uint8_t* up) {
  int32_t step = 0;
  for (const uint8_t* other : {left, right, up}) {
    if (!other) continue;
    for (int ch = 0; ch < 3; ++ch) step = std::max(step, std::abs(int32_t(px[ch]) - int32_t(other[ch])));
  }
  const int32_t span = TColourSample::kSmoothSpan;
  return uint32_t(1 + TColourSample::kSmoothBoost * std::max(0, span - step) / span);
}

// Sorts keys by their low 24 bits in two passes of 12 bits; the order is
// stable, and the top byte rides along.
void SortKeys(std::vector<uint32_t>& keys) {
  std::vector<uint32_t> other(keys.size());
  std::vector<uint32_t> counts(4096);
  for (int shift : {0, 12}) {
    std::fill(counts.begin(), counts.end(), 0);
    for (uint32_t key : keys) ++counts[(key >> shift) & 4095];
    uint32_t total = 0;
    for (uint32_t& c : counts) {
      const uint32_t n = c;
      c = total;
      total += n;
    }
    for (uint32_t key : keys) other[counts[(key >> shift) & 4095]++] = key;
    keys.swap(other);
  }
}

int32_t Distance(uint32_t a, uint32_t b) {
  const int32_t dr = int32_t(a >> 16) - int32_t(b >> 16);
  const int32_t dg = int32_t(a >> 8 & 0xFF) - int32_t(b >> 8 & 0xFF);
  const int32_t db = int32_t(a & 0xFF) - int32_t(b & 0xFF);
  return dr * dr + dg * dg + db * db;
}

}  // namespace

TColourSample::TColourSample(int64_t pixels, int32_t limit) {
  limit = std::max(limit, 1);
  FStep = pixels > limit ? pixels * 256 / limit : 256;
  FKeys.reserve(size_t(std::min<int64_t>(pixels, limit) + 1));
}

void TColourSample::AddRow(const uint8_t* bgr, const uint8_t* above, int32_t width) {
  const int64_t end = FPosition + width;
  while (FNext < end) {
    const int64_t x = FNext - FPosition;
    const uint8_t* px = bgr + 3 * x;
    const uint32_t weight = SmoothWeight(px, x > 0 ? px - 3 : nullptr, x + 1 < width ? px + 3 : nullptr,
                                         above ? above + 3 * x : nullptr);
    FKeys.push_back(weight << 24 | uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0]);
    if (FStep == 256) {
      ++FNext;
      continue;
    }
    // Steps jitter between half and one and a half of the mean, so that the
    // sample does not fall into columns when the step divides the width.
    FJitter = FJitter * 1664525u + 1013904223u;
    const int64_t step = (FStep / 2 + int64_t((FJitter >> 16) % uint32_t(FStep))) / 256;
    FNext += std::max<int64_t>(step, 1);
  }
  FPosition = end;
}

std::vector<TWeightedColour> TColourSample::Histogram() {
  SortKeys(FKeys);
  std::vector<TWeightedColour> colours;
  for (size_t i = 0; i < FKeys.size();) {
    const uint32_t colour = FKeys[i] & 0xFFFFFF;
    uint32_t weight = 0;
    size_t j = i;
    for (; j < FKeys.size() && (FKeys[j] & 0xFFFFFF) == colour; ++j) weight += FKeys[j] >> 24;
    colours.push_back({colour, weight});
    i = j;
  }
  return colours;
}

void RefinePalette(uint32_t* palette, int32_t size, int32_t first, int32_t count,
                   const std::vector<TWeightedColour>& colours) {
  size = std::clamp(size, 0, 256);
  first = std::clamp(first, 0, size);
  count = std::clamp(count, 0, size - first);
  if (colours.empty() || count == 0) return;

  TNearestEntrySearch search;
  std::vector<uint32_t> best(palette, palette + size);
  int64_t bestError = -1;
  int64_t sums[256][4];
  std::vector<uint64_t> worst(colours.size());  // weight x squared distance of each colour
  std::vector<uint32_t> order;
  std::vector<uint32_t> plain(colours.size());
  for (size_t k = 0; k < colours.size(); ++k) plain[k] = colours[k].Colour;
  std::vector<uint8_t> nearest(colours.size());
  const int32_t n = int32_t(colours.size());

  for (int pass = 0; pass < kMaxPasses; ++pass) {
    search.SetPalette(palette, size);
    search.SearchAll(plain.data(), n, nearest.data());
    std::memset(sums, 0, sizeof sums);
    int64_t error = 0;
    // Sorted colours come in runs that share an entry: a run is summed in
    // registers and added to its entry's sums when it ends.
    int64_t run[4] = {};
    int32_t runEntry = nearest[0];
    for (int32_t k = 0; k < n; ++k) {
      const uint32_t c = plain[size_t(k)];
      const int64_t w = colours[size_t(k)].Weight;
      const int32_t i = nearest[size_t(k)];
      if (i != runEntry) {
        for (int ch = 0; ch < 4; ++ch) sums[runEntry][ch] += run[ch], run[ch] = 0;
        runEntry = i;
      }
      const int32_t d = Distance(c, palette[i]);
      run[0] += w * int64_t(c >> 16);
      run[1] += w * int64_t(c >> 8 & 0xFF);
      run[2] += w * int64_t(c & 0xFF);
      run[3] += w;
      worst[size_t(k)] = uint64_t(w) * uint64_t(d);
      error += w * d;
    }
    for (int ch = 0; ch < 4; ++ch) sums[runEntry][ch] += run[ch];
    const bool gained = bestError < 0 || error < bestError;
    const bool enough = bestError >= 0 && (bestError - error) * kStopRatio <= error;
    if (gained) {
      best.assign(palette, palette + size);
      bestError = error;
    }
    if (error == 0 || !gained || enough) break;

    // Move each entry to the mean of its colours; note the empty ones.
    std::vector<int32_t> empty;
    for (int32_t i = first; i < first + count; ++i) {
      const int64_t n = sums[i][3];
      if (n == 0) {
        empty.push_back(i);
        continue;
      }
      const uint32_t r = uint32_t((sums[i][0] + n / 2) / n);
      const uint32_t g = uint32_t((sums[i][1] + n / 2) / n);
      const uint32_t b = uint32_t((sums[i][2] + n / 2) / n);
      palette[i] = r << 16 | g << 8 | b;
    }
    if (empty.empty()) continue;
    // Empty entries go to the colours that cost the most error, in a fixed
    // order (cost, then colour) so that the result is reproducible.
    order.clear();
    for (size_t k = 0; k < colours.size(); ++k)
      if (worst[k] > 0) order.push_back(uint32_t(k));
    const size_t take = std::min(order.size(), empty.size());
    std::partial_sort(order.begin(), order.begin() + ptrdiff_t(take), order.end(),
                      [&](uint32_t a, uint32_t b) {
                        if (worst[a] != worst[b]) return worst[a] > worst[b];
                        return colours[a].Colour < colours[b].Colour;
                      });
    for (size_t e = 0; e < take; ++e) palette[empty[e]] = colours[order[e]].Colour;
  }
  std::copy(best.begin(), best.end(), palette);
}
