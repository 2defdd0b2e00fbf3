#include "colour/nearest_entry.h"

#include <algorithm>

TNearestEntrySearch::TNearestEntrySearch()
    : FCache(new uint32_t[size_t(1) << kCacheBits]),
      FCubeStart(new int32_t[kCubes]),
      FCubeCount(new uint16_t[kCubes]),
      FCandidates(new uint8_t[size_t(kCubes) * 256]) {
  SetPalette(nullptr, 0);
}

void TNearestEntrySearch::SetPalette(const uint32_t* colours, int32_t count) {
  FCount = std::clamp(count, 0, 256);
  for (int32_t i = 0; i < FCount; ++i) {
    FColours[i] = colours[i] & 0xFFFFFF;
    FReds[i] = int32_t(FColours[i] >> 16);
    FGreens[i] = int32_t(FColours[i] >> 8 & 0xFF);
    FBlues[i] = int32_t(FColours[i] & 0xFF);
  }
  std::fill(FCubeStart.get(), FCubeStart.get() + kCubes, -1);
  FCandidatesUsed = 0;
  const uint32_t black = uint32_t(Search(0, 0, 0));
  std::fill(FCache.get(), FCache.get() + (size_t(1) << kCacheBits), black);
}

// An entry can be nearest to some colour of the cube only if its distance to
// the cube's nearest point is at most the smallest distance that some entry
// keeps to the cube's farthest point. Equality is kept so that ties still
// reach the lowest index. The loops run over the channels apart so that
// they vectorise.
void TNearestEntrySearch::BuildCube(int32_t cube) {
  const int32_t loR = (cube >> 8) << 4, loG = (cube >> 4 & 15) << 4, loB = (cube & 15) << 4;
  int32_t nearest[256];
  int32_t farthest[256];
  const int32_t count = FCount;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t r = FReds[i] - loR, g = FGreens[i] - loG, b = FBlues[i] - loB;
    // Offsets from the cube's low corner; the cube spans 0..15.
    const int32_t gapR = r < 0 ? -r : r > 15 ? r - 15 : 0;
    const int32_t gapG = g < 0 ? -g : g > 15 ? g - 15 : 0;
    const int32_t gapB = b < 0 ? -b : b > 15 ? b - 15 : 0;
    nearest[i] = gapR * gapR + gapG * gapG + gapB * gapB;
    const int32_t reachR = r > 15 - r ? r : 15 - r;
    const int32_t reachG = g > 15 - g ? g : 15 - g;
    const int32_t reachB = b > 15 - b ? b : 15 - b;
    farthest[i] = reachR * reachR + reachG * reachG + reachB * reachB;
  }
  int32_t bound = 3 * 255 * 255 + 1;
  for (int32_t i = 0; i < count; ++i) bound = farthest[i] < bound ? farthest[i] : bound;
  uint8_t* list = FCandidates.get() + FCandidatesUsed;
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i) {
    list[n] = uint8_t(i);
    n += nearest[i] <= bound;
  }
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
