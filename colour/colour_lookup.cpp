#include "colour/colour_lookup.h"

#include <cstring>

TColorLookup::TColorLookup(HPALETTE) {}

TFastColorLookup::TFastColorLookup(HPALETTE palette)
    : TColorLookup(palette), FCache(new int16_t[32768]) {
  ColorCount = palette ? int32_t(GetPaletteEntries(palette, 0, 256, FPalette)) : 0;
  std::memset(FCache.get(), 0xFF, 32768 * sizeof(int16_t));
  for (int32_t i = 0; i < ColorCount; ++i) {
    FReds[i] = FPalette[i].peRed;
    FGreens[i] = FPalette[i].peGreen;
    FBlues[i] = FPalette[i].peBlue;
  }
  // Exact palette colours are found without a search; where several entries
  // share a cell, the lowest index owns it.
  for (int32_t i = 0; i < ColorCount; ++i) {
    int16_t& owner = FCache[CellOf(FPalette[i].peRed, FPalette[i].peGreen, FPalette[i].peBlue)];
    if (owner < 0) owner = int16_t(i);
  }
}

// The nearest entry by the sum of absolute channel differences; among equal
// distances the lowest index. Distances (at most 765) are computed for all
// entries first and the winner picked after, so both loops vectorise.
int32_t TFastColorLookup::Search(uint8_t red, uint8_t green, uint8_t blue, int32_t cell) {
  const int32_t count = ColorCount;
  int16_t distances[256];
  const int16_t r = red, g = green, b = blue;
  for (int32_t i = 0; i < count; ++i) {
    const int16_t dr = int16_t(r - FReds[i]), dg = int16_t(g - FGreens[i]),
                  db = int16_t(b - FBlues[i]);
    distances[i] = int16_t((dr < 0 ? -dr : dr) + (dg < 0 ? -dg : dg) + (db < 0 ? -db : db));
  }
  int16_t bestDistance = 0x7FFF;
  for (int32_t i = 0; i < count; ++i)
    bestDistance = distances[i] < bestDistance ? distances[i] : bestDistance;
  int32_t best = 0;
  while (best < count && distances[best] != bestDistance) ++best;
  if (best == count) best = 0;  // no colours: never asked, but stay in the table
  FCache[cell] = int16_t(best);
  return best;
}

TNetscapeColorLookup::TNetscapeColorLookup(HPALETTE palette) : TColorLookup(palette) {
  ColorCount = 216;
}

TGrayScaleLookup::TGrayScaleLookup(HPALETTE palette) : TColorLookup(palette) {
  ColorCount = 256;
}

TMonochromeLookup::TMonochromeLookup(HPALETTE palette) : TColorLookup(palette) {
  ColorCount = 2;
}
