#include "colour/nearest_entry.h"

#include <algorithm>
#include <climits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "colour/vector_width.h"

namespace {

constexpr int32_t CubesAt(int32_t shift) { return 1 << (3 * (8 - shift)); }

// A channel level of the padding entries: farther from every colour than any
// entry can be, and its search keys (below) still fit 31 bits.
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

// Each candidate becomes one key, its squared distance times 256 plus its
// palette index, so that the least key names the nearest entry and, among
// entries at equal distance, the lowest index. The distances are summed
// from 16-bit differences by multiply-add (a pair of channels a lane), and
// the least key is kept lane by lane: no branch a candidate, and the order
// of the lanes does not matter. A key fits 31 bits: the padding's distances
// stay below 2^22.
namespace {

#if defined(__SSE2__)

// Keys of four candidates from their channel differences and indices, each
// a 16-bit lane of the low half (or of the high half) of the vectors.
template <bool High>
inline __m128i KeysOf4(__m128i dr, __m128i dg, __m128i db, __m128i indices) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i rg = High ? _mm_unpackhi_epi16(dr, dg) : _mm_unpacklo_epi16(dr, dg);
  const __m128i b0 = High ? _mm_unpackhi_epi16(db, zero) : _mm_unpacklo_epi16(db, zero);
  const __m128i distances = _mm_add_epi32(_mm_madd_epi16(rg, rg), _mm_madd_epi16(b0, b0));
  const __m128i index = High ? _mm_unpackhi_epi16(indices, zero) : _mm_unpacklo_epi16(indices, zero);
  return _mm_or_si128(_mm_slli_epi32(distances, 8), index);
}

// SSE2 has no 32-bit minimum.
inline __m128i Least(__m128i a, __m128i b) {
  const __m128i aLess = _mm_cmplt_epi32(a, b);
  return _mm_or_si128(_mm_and_si128(aLess, a), _mm_andnot_si128(aLess, b));
}

// Keys of the eight candidates at k.
inline __m128i LeastOf8(const TEntryList& list, int32_t k, __m128i r, __m128i g, __m128i b) {
  const __m128i dr = _mm_sub_epi16(r, _mm_loadu_si128(reinterpret_cast<const __m128i*>(list.Reds + k)));
  const __m128i dg = _mm_sub_epi16(g, _mm_loadu_si128(reinterpret_cast<const __m128i*>(list.Greens + k)));
  const __m128i db = _mm_sub_epi16(b, _mm_loadu_si128(reinterpret_cast<const __m128i*>(list.Blues + k)));
  const __m128i indices =
      _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(list.Indices + k)), _mm_setzero_si128());
  return Least(KeysOf4<false>(dr, dg, db, indices), KeysOf4<true>(dr, dg, db, indices));
}

inline int32_t IndexOfLeast(__m128i keys) {
  keys = Least(keys, _mm_shuffle_epi32(keys, _MM_SHUFFLE(1, 0, 3, 2)));
  keys = Least(keys, _mm_shuffle_epi32(keys, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(keys) & 0xFF;
}

inline int32_t NearestBaseline(const TEntryList& list, int32_t padded, int32_t red, int32_t green, int32_t blue) {
  const __m128i r = _mm_set1_epi16(int16_t(red)), g = _mm_set1_epi16(int16_t(green));
  const __m128i b = _mm_set1_epi16(int16_t(blue));
  __m128i least = LeastOf8(list, 0, r, g, b);
  for (int32_t k = 8; k < padded; k += 8) least = Least(least, LeastOf8(list, k, r, g, b));
  return IndexOfLeast(least);
}

#if VAGLO_HAS_AVX2_COPIES
// Sixteen candidates a step, then the last eight, if any, as above.
VAGLO_AVX2 inline int32_t NearestAvx2(const TEntryList& list, int32_t padded, int32_t red, int32_t green,
                                      int32_t blue) {
  const __m256i r = _mm256_set1_epi16(int16_t(red)), g = _mm256_set1_epi16(int16_t(green));
  const __m256i b = _mm256_set1_epi16(int16_t(blue));
  const __m256i zero = _mm256_setzero_si256();
  __m256i least = _mm256_set1_epi32(INT32_MAX);
  int32_t k = 0;
  for (; k + 16 <= padded; k += 16) {
    const __m256i dr = _mm256_sub_epi16(r, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(list.Reds + k)));
    const __m256i dg = _mm256_sub_epi16(g, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(list.Greens + k)));
    const __m256i db = _mm256_sub_epi16(b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(list.Blues + k)));
    const __m256i indices =
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(list.Indices + k)));
    const __m256i rgLow = _mm256_unpacklo_epi16(dr, dg), rgHigh = _mm256_unpackhi_epi16(dr, dg);
    const __m256i bLow = _mm256_unpacklo_epi16(db, zero), bHigh = _mm256_unpackhi_epi16(db, zero);
    const __m256i low = _mm256_or_si256(
        _mm256_slli_epi32(_mm256_add_epi32(_mm256_madd_epi16(rgLow, rgLow), _mm256_madd_epi16(bLow, bLow)), 8),
        _mm256_unpacklo_epi16(indices, zero));
    const __m256i high = _mm256_or_si256(
        _mm256_slli_epi32(_mm256_add_epi32(_mm256_madd_epi16(rgHigh, rgHigh), _mm256_madd_epi16(bHigh, bHigh)), 8),
        _mm256_unpackhi_epi16(indices, zero));
    least = _mm256_min_epi32(least, _mm256_min_epi32(low, high));
  }
  __m128i keys = _mm_min_epi32(_mm256_castsi256_si128(least), _mm256_extracti128_si256(least, 1));
  if (k < padded)
    keys = _mm_min_epi32(keys, LeastOf8(list, k, _mm_set1_epi16(int16_t(red)), _mm_set1_epi16(int16_t(green)),
                                        _mm_set1_epi16(int16_t(blue))));
  keys = _mm_min_epi32(keys, _mm_shuffle_epi32(keys, _MM_SHUFFLE(1, 0, 3, 2)));
  keys = _mm_min_epi32(keys, _mm_shuffle_epi32(keys, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(keys) & 0xFF;
}
#endif

#else

inline int32_t NearestBaseline(const TEntryList& list, int32_t padded, int32_t red, int32_t green, int32_t blue) {
  int32_t least = INT32_MAX;
  for (int32_t k = 0; k < padded; ++k) {
    const int32_t dr = red - list.Reds[k], dg = green - list.Greens[k], db = blue - list.Blues[k];
    const int32_t key = (dr * dr + dg * dg + db * db) << 8 | list.Indices[k];
    least = key < least ? key : least;
  }
  return least & 0xFF;
}

#endif

// Searches of several colours in turn; the kernel's copy is chosen once.
struct BaselineCopy {
  static int32_t Nearest(const TEntryList& list, int32_t padded, int32_t red, int32_t green, int32_t blue) {
    return NearestBaseline(list, padded, red, green, blue);
  }
};

#if VAGLO_HAS_AVX2_COPIES && defined(__SSE2__)
struct Avx2Copy {
  VAGLO_AVX2 static int32_t Nearest(const TEntryList& list, int32_t padded, int32_t red, int32_t green,
                                    int32_t blue) {
    return NearestAvx2(list, padded, red, green, blue);
  }
};
#endif

}  // namespace

// Consecutive colours of one cube (as in a sorted list) share its list.
struct colour_detail::TSearchLoops {
  template <class Copy>
  VAGLO_INLINE_BODY static void Run(TNearestEntrySearch& search, const uint32_t* colours, int32_t count,
                                    uint8_t* indices) {
    int32_t lastCube = -1, padded = 0;
    TEntryList list{};
    for (int32_t k = 0; k < count; ++k) {
      const int32_t red = int32_t(colours[k] >> 16 & 0xFF), green = int32_t(colours[k] >> 8 & 0xFF);
      const int32_t blue = int32_t(colours[k] & 0xFF);
      const int32_t cube = TNearestEntrySearch::CubeOf(TNearestEntrySearch::kLevels - 1, red, green, blue);
      if (cube != lastCube) {
        list = search.ListFor(red, green, blue, padded);
        lastCube = cube;
      }
      indices[k] = uint8_t(Copy::Nearest(list, padded, red, green, blue));
    }
  }
  static void Baseline(TNearestEntrySearch& search, const uint32_t* colours, int32_t count, uint8_t* indices) {
    Run<BaselineCopy>(search, colours, count, indices);
  }
#if VAGLO_HAS_AVX2_COPIES && defined(__SSE2__)
  VAGLO_AVX2 static void Avx2(TNearestEntrySearch& search, const uint32_t* colours, int32_t count,
                              uint8_t* indices) {
    Run<Avx2Copy>(search, colours, count, indices);
  }
#endif
};

TNearestEntrySearch::TEntryList TNearestEntrySearch::ListFor(int32_t red, int32_t green, int32_t blue,
                                                             int32_t& padded) {
  const TLevel& last = FLevels[kLevels - 1];
  const int32_t cube = CubeOf(kLevels - 1, red, green, blue);
  if (last.Start[cube] < 0) BuildCube(kLevels - 1, red, green, blue);
  padded = (last.Count[cube] + kPadding - 1) / kPadding * kPadding;
  return last.ListAt(last.Start[cube]);
}

void TNearestEntrySearch::SearchAll(const uint32_t* colours, int32_t count, uint8_t* indices) {
  if (FCount == 0) {
    std::fill(indices, indices + count, uint8_t(0));
    return;
  }
#if VAGLO_HAS_AVX2_COPIES && defined(__SSE2__)
  if (UseAvx2()) return colour_detail::TSearchLoops::Avx2(*this, colours, count, indices);
#endif
  colour_detail::TSearchLoops::Baseline(*this, colours, count, indices);
}

void TNearestEntrySearch::FindRow(const uint8_t* bgr, int32_t count, uint8_t* indices) {
  if (count <= 0) return;
  if (!FCacheReady) FillCache();
  if (FMissed.size() < size_t(count)) {
    FMissedAt.resize(size_t(count));
    FMissed.resize(size_t(count));
    FMissedIndices.resize(size_t(count));
  }
  int32_t missed = 0;
  for (int32_t x = 0; x < count; ++x) {
    const uint8_t* px = bgr + 3 * x;
    const uint32_t colour = uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0];
    const uint32_t slot = FCache[(colour * 0x9E3779B1u) >> (32 - kCacheBits)];
    indices[x] = uint8_t(slot);
    FMissedAt[size_t(missed)] = x;
    FMissed[size_t(missed)] = colour;
    missed += slot >> 8 != colour;
  }
  SearchAll(FMissed.data(), missed, FMissedIndices.data());
  for (int32_t m = 0; m < missed; ++m) {
    const uint32_t colour = FMissed[size_t(m)];
    indices[FMissedAt[size_t(m)]] = FMissedIndices[size_t(m)];
    FCache[(colour * 0x9E3779B1u) >> (32 - kCacheBits)] = colour << 8 | FMissedIndices[size_t(m)];
  }
}

int32_t TNearestEntrySearch::Search(uint8_t red, uint8_t green, uint8_t blue) {
  const uint32_t colour = uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
  uint8_t index;
  SearchAll(&colour, 1, &index);
  return index;
}
