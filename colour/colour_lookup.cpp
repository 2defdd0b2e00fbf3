#include "colour/colour_lookup.h"

#include <cstring>

TColorLookup::TColorLookup(HPALETTE) {}

TFastColorLookup::TFastColorLookup(HPALETTE palette)
    : TColorLookup(palette), FCache(new int16_t[32768]) {
  ColorCount = palette ? int32_t(GetPaletteEntries(palette, 0, 256, FPalette)) : 0;
  std::memset(FCache.get(), 0xFF, 32768 * sizeof(int16_t));
  // Exact palette colours are found without a search; where several entries
  // share a cell, the lowest index owns it.
  for (int32_t i = 0; i < ColorCount; ++i) {
    int16_t& owner = FCache[CellOf(FPalette[i].peRed, FPalette[i].peGreen, FPalette[i].peBlue)];
    if (owner < 0) owner = int16_t(i);
  }
}

int32_t TFastColorLookup::Search(uint8_t red, uint8_t green, uint8_t blue, int32_t cell) {
  int32_t best = 0;
  int32_t bestDistance = 0x30000;  // above any possible sum
  for (int32_t i = 0; i < ColorCount; ++i) {
    const TPaletteEntry& entry = FPalette[i];
    int32_t dr = red - entry.peRed, dg = green - entry.peGreen, db = blue - entry.peBlue;
    const int32_t distance = (dr < 0 ? -dr : dr) + (dg < 0 ? -dg : dg) + (db < 0 ? -db : db);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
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
