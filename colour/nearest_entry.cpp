#include "colour/nearest_entry.h"

#include <algorithm>

#include "colour/vector_width.h"

namespace {

constexpr int32_t CubesAt(int32_t shift) { return 1 << (3 * (8 - shift)); }

// A channel level of the padding entries: farther from every colour than any
// entry can be, and its squared distances still fit 32 bits.
constexpr int16_t kFarAway = 1024;

}  // namespace

void TNearestEntrySearch::TLevel::Allocate(int32_t cubes) {
  Start.reset(new int32_t[size_t(cubes)]);
  Count.reset(new uint16_t[size_t(cubes)]);
  Plane = size_t(cubes) * 256;  // a multiple of the padding: room for every padded list
  Indices.reset(new uint8_t[Plane]);
  Colours.reset(new int16_t[Plane * 3]);
}

void TNearestEntrySearch::TLevel::Forget(int32_t cubes) {
  std::fill(Start.get(), Start.get() + cubes, -1);
  Used = 0;
}

TNearestEntrySearch::TEntryList TNearestEntrySearch::TLevel::ListAt(int32_t offset) const {
  int16_t* reds = Colours.get() + offset;
  return {Indices.get() + offset, reds, reds + Plane, reds + 2 * Plane};
}

TNearestEntrySearch::TNearestEntrySearch() {
  for (int32_t level = 0; level < kLevels; ++level)
    FLevels[level].Allocate(CubesAt(kLevelShift[level]));
  for (int32_t i = 0; i < 256; ++i) FAllEntries[i] = uint8_t(i);
  SetPalette(nullptr, 0);
}

void TNearestEntrySearch::SetPalette(const uint32_t* colours, int32_t count) {
  FCount = std::clamp(count, 0, 256);
  for (int32_t i = 0; i < FCount; ++i) {
    FColours[i] = colours[i] & 0xFFFFFF;
    FEntryReds[i] = int16_t(FColours[i] >> 16);
    FEntryGreens[i] = int16_t(FColours[i] >> 8 & 0xFF);
    FEntryBlues[i] = int16_t(FColours[i] & 0xFF);
  }
  for (int32_t level = 0; level < kLevels; ++level) FLevels[level].Forget(CubesAt(kLevelShift[level]));
  FCacheReady = false;
}

void TNearestEntrySearch::FillCache() {
  if (!FCache) FCache.reset(new uint32_t[size_t(1) << kCacheBits]);
  const uint32_t black = uint32_t(Search(0, 0, 0));
  std::fill(FCache.get(), FCache.get() + (size_t(1) << kCacheBits), black);
  FCacheReady = true;
}

// An entry can be nearest to some colour of the cube only if its distance to
// the cube's nearest point is at most the smallest distance that some entry
// keeps to the cube's farthest point. Equality is kept so that ties still
// reach the lowest index. Any entry that can be nearest inside a cube is
// also a candidate of every cube holding it, so picking from the outer
// cube's list loses none. The loops run over the entries apart so that they
// vectorise.
using colour_detail::TEntryList;

namespace {

VAGLO_INLINE_BODY int32_t PickBody(int32_t loR, int32_t loG, int32_t loB, int32_t side, const TEntryList& from,
                                   int32_t n, const TEntryList& out) {
  const int32_t top = side - 1;
  int32_t nearest[256];
  int32_t farthest[256];
  for (int32_t k = 0; k < n; ++k) {
    // Offsets from the cube's low corner; the cube spans 0..top.
    const int32_t r = from.Reds[k] - loR, g = from.Greens[k] - loG, b = from.Blues[k] - loB;
    const int32_t gapR = r < 0 ? -r : r > top ? r - top : 0;
    const int32_t gapG = g < 0 ? -g : g > top ? g - top : 0;
    const int32_t gapB = b < 0 ? -b : b > top ? b - top : 0;
    nearest[k] = gapR * gapR + gapG * gapG + gapB * gapB;
    const int32_t reachR = r > top - r ? r : top - r;
    const int32_t reachG = g > top - g ? g : top - g;
    const int32_t reachB = b > top - b ? b : top - b;
    farthest[k] = reachR * reachR + reachG * reachG + reachB * reachB;
  }
  int32_t bound = 3 * 255 * 255 + 1;
  for (int32_t k = 0; k < n; ++k) bound = farthest[k] < bound ? farthest[k] : bound;
  // Lists never overlap: with the pointers in locals, the stores below need
  // not reload them.
  const uint8_t* __restrict fromIndices = from.Indices;
  const int16_t* __restrict fromReds = from.Reds;
  const int16_t* __restrict fromGreens = from.Greens;
  const int16_t* __restrict fromBlues = from.Blues;
  uint8_t* __restrict outIndices = out.Indices;
  int16_t* __restrict outReds = out.Reds;
  int16_t* __restrict outGreens = out.Greens;
  int16_t* __restrict outBlues = out.Blues;
  int32_t kept = 0;
  for (int32_t k = 0; k < n; ++k) {
    outIndices[kept] = fromIndices[k];
    outReds[kept] = fromReds[k];
    outGreens[kept] = fromGreens[k];
    outBlues[kept] = fromBlues[k];
    kept += nearest[k] <= bound;
  }
  return kept;
}

VAGLO_AVX2 int32_t PickAvx2(int32_t loR, int32_t loG, int32_t loB, int32_t side, const TEntryList& from, int32_t n,
                            const TEntryList& out) {
  return PickBody(loR, loG, loB, side, from, n, out);
}

int32_t PickBaseline(int32_t loR, int32_t loG, int32_t loB, int32_t side, const TEntryList& from, int32_t n,
                     const TEntryList& out) {
  return PickBody(loR, loG, loB, side, from, n, out);
}

}  // namespace

int32_t TNearestEntrySearch::PickCandidates(int32_t loR, int32_t loG, int32_t loB, int32_t side,
                                            const TEntryList& from, int32_t n, const TEntryList& out) {
  return UseAvx2() ? PickAvx2(loR, loG, loB, side, from, n, out) : PickBaseline(loR, loG, loB, side, from, n, out);
}

void TNearestEntrySearch::BuildCube(int32_t level, int32_t red, int32_t green, int32_t blue) {
  TEntryList from{FAllEntries, FEntryReds, FEntryGreens, FEntryBlues};
  int32_t n = FCount;
  if (level > 0) {
    const TLevel& outer = FLevels[level - 1];
    const int32_t cube = CubeOf(level - 1, red, green, blue);
    if (outer.Start[cube] < 0) BuildCube(level - 1, red, green, blue);
    from = outer.ListAt(outer.Start[cube]);
    n = outer.Count[cube];
  }
  TLevel& here = FLevels[level];
  const int32_t shift = kLevelShift[level];
  const int32_t mask = ~((1 << shift) - 1);
  const int32_t cube = CubeOf(level, red, green, blue);
  const int32_t kept =
      PickCandidates(red & mask, green & mask, blue & mask, 1 << shift, from, n, here.ListAt(here.Used));
  here.Start[cube] = here.Used;
  here.Count[cube] = uint16_t(kept);
  int32_t padded = kept;
  if (level == kLevels - 1) {
    const TEntryList list = here.ListAt(here.Used);
    for (; padded % kPadding != 0; ++padded) {
      list.Indices[padded] = 0;
      list.Reds[padded] = list.Greens[padded] = list.Blues[padded] = kFarAway;
    }
  }
  here.Used += padded;
}

// Three loops without a branch a candidate, so that each vectorises: the
// distances, their least, and the first place that has it.
namespace {

VAGLO_INLINE_BODY int32_t NearestBody(const TEntryList& list, int32_t padded, int32_t red, int32_t green,
                                      int32_t blue) {
  int32_t distances[256];
  for (int32_t k = 0; k < padded; ++k) {
    const int32_t dr = red - list.Reds[k], dg = green - list.Greens[k], db = blue - list.Blues[k];
    distances[k] = dr * dr + dg * dg + db * db;
  }
  int32_t least = distances[0];
  for (int32_t k = 1; k < padded; ++k) least = distances[k] < least ? distances[k] : least;
  int32_t k = 0;
  while (distances[k] != least) ++k;
  return k;
}

VAGLO_AVX2 int32_t NearestAvx2(const TEntryList& list, int32_t padded, int32_t red, int32_t green, int32_t blue) {
  return NearestBody(list, padded, red, green, blue);
}

int32_t NearestBaseline(const TEntryList& list, int32_t padded, int32_t red, int32_t green, int32_t blue) {
  return NearestBody(list, padded, red, green, blue);
}

}  // namespace

int32_t TNearestEntrySearch::NearestIn(const TEntryList& list, int32_t n, int32_t red, int32_t green,
                                       int32_t blue) {
  const int32_t padded = (n + kPadding - 1) / kPadding * kPadding;
  return UseAvx2() ? NearestAvx2(list, padded, red, green, blue) : NearestBaseline(list, padded, red, green, blue);
}

int32_t TNearestEntrySearch::Search(uint8_t red, uint8_t green, uint8_t blue) {
  if (FCount == 0) return 0;
  const TLevel& last = FLevels[kLevels - 1];
  const int32_t cube = CubeOf(kLevels - 1, red, green, blue);
  if (last.Start[cube] < 0) BuildCube(kLevels - 1, red, green, blue);
  const TEntryList list = last.ListAt(last.Start[cube]);
  return list.Indices[NearestIn(list, last.Count[cube], red, green, blue)];
}
