#include "colour/nearest_entry.h"

#include <algorithm>

TNearestEntrySearch::TNearestEntrySearch()
    : FCache(new uint32_t[size_t(1) << kCacheBits]),
      FCubeStart(new int32_t[kCubes]),
      FCubeCount(new uint16_t[kCubes]),
      FCandidates(new uint8_t[size_t(kCubes) * 256]),
      FOuterStart(new int32_t[kOuterCubes]),
      FOuterCount(new uint16_t[kOuterCubes]),
      FOuterCandidates(new uint8_t[size_t(kOuterCubes) * 256]),
      FOuterColours(new int16_t[size_t(kOuterCubes) * 256 * 3]) {
  for (int32_t i = 0; i < 256; ++i) FAllEntries[i] = uint8_t(i);
  SetPalette(nullptr, 0);
}

void TNearestEntrySearch::SetPalette(const uint32_t* colours, int32_t count) {
  FCount = std::clamp(count, 0, 256);
  for (int32_t i = 0; i < FCount; ++i) {
    FColours[i] = colours[i] & 0xFFFFFF;
    FReds[i] = int32_t(FColours[i] >> 16);
    FGreens[i] = int32_t(FColours[i] >> 8 & 0xFF);
    FBlues[i] = int32_t(FColours[i] & 0xFF);
    FEntryReds[i] = int16_t(FReds[i]);
    FEntryGreens[i] = int16_t(FGreens[i]);
    FEntryBlues[i] = int16_t(FBlues[i]);
  }
  std::fill(FCubeStart.get(), FCubeStart.get() + kCubes, -1);
  FCandidatesUsed = 0;
  std::fill(FOuterStart.get(), FOuterStart.get() + kOuterCubes, -1);
  FOuterUsed = 0;
  const uint32_t black = uint32_t(Search(0, 0, 0));
  std::fill(FCache.get(), FCache.get() + (size_t(1) << kCacheBits), black);
}

// An entry can be nearest to some colour of the cube only if its distance to
// the cube's nearest point is at most the smallest distance that some entry
// keeps to the cube's farthest point. Equality is kept so that ties still
// reach the lowest index. Any entry that can be nearest inside a cube is
// also a candidate of every cube holding it, so picking from the outer
// cube's list loses none. The loops run over the entries apart so that they
// vectorise.
int32_t TNearestEntrySearch::PickCandidates(int32_t loR, int32_t loG, int32_t loB, int32_t side,
                                            const TEntryList& from, int32_t n, const TEntryList& out) {
  const int32_t top = side - 1;
  int32_t nearest[256];
  int32_t farthest[256];
  for (int32_t k = 0; k < n; ++k) {
    // Offsets from the cube's low corner; the cube spans 0..top.
    const int32_t r = from.reds[k] - loR, g = from.greens[k] - loG, b = from.blues[k] - loB;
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
  int32_t kept = 0;
  if (out.reds) {
    for (int32_t k = 0; k < n; ++k) {
      out.indices[kept] = from.indices[k];
      out.reds[kept] = from.reds[k];
      out.greens[kept] = from.greens[k];
      out.blues[kept] = from.blues[k];
      kept += nearest[k] <= bound;
    }
  } else {
    for (int32_t k = 0; k < n; ++k) {
      out.indices[kept] = from.indices[k];
      kept += nearest[k] <= bound;
    }
  }
  return kept;
}

void TNearestEntrySearch::BuildOuterCube(int32_t outer) {
  const int32_t loR = (outer >> 6) << 5, loG = (outer >> 3 & 7) << 5, loB = (outer & 7) << 5;
  const TEntryList all{FAllEntries, FEntryReds, FEntryGreens, FEntryBlues};
  const size_t plane = size_t(kOuterCubes) * 256;
  int16_t* colours = FOuterColours.get() + FOuterUsed;
  const TEntryList out{FOuterCandidates.get() + FOuterUsed, colours, colours + plane, colours + 2 * plane};
  const int32_t n = PickCandidates(loR, loG, loB, 32, all, FCount, out);
  FOuterStart[outer] = FOuterUsed;
  FOuterCount[outer] = uint16_t(n);
  FOuterUsed += n;
}

void TNearestEntrySearch::BuildCube(int32_t cube) {
  const int32_t r = cube >> 8, g = cube >> 4 & 15, b = cube & 15;
  const int32_t outer = (r >> 1) << 6 | (g >> 1) << 3 | (b >> 1);
  if (FOuterStart[outer] < 0) BuildOuterCube(outer);
  const size_t plane = size_t(kOuterCubes) * 256;
  const int32_t at = FOuterStart[outer];
  int16_t* colours = FOuterColours.get() + at;
  const TEntryList from{FOuterCandidates.get() + at, colours, colours + plane, colours + 2 * plane};
  const TEntryList out{FCandidates.get() + FCandidatesUsed, nullptr, nullptr, nullptr};
  const int32_t n = PickCandidates(r << 4, g << 4, b << 4, 16, from, FOuterCount[outer], out);
  FCubeStart[cube] = FCandidatesUsed;
  FCubeCount[cube] = uint16_t(n);
  FCandidatesUsed += n;
}

int32_t TNearestEntrySearch::Search(uint8_t red, uint8_t green, uint8_t blue) {
  if (FCount == 0) return 0;
  const int32_t cube = (red >> 4) << 8 | (green >> 4) << 4 | (blue >> 4);
  if (FCubeStart[cube] < 0) BuildCube(cube);
  const uint8_t* list = FCandidates.get() + FCubeStart[cube];
  const int32_t n = FCubeCount[cube];
  int32_t best = list[0];
  int32_t bestDistance = 0x7FFFFFFF;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t i = list[k];
    const int32_t dr = red - FReds[i], dg = green - FGreens[i], db = blue - FBlues[i];
    const int32_t distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}
