/*
 * Builds the lookups. The fast lookup copies the palette and prepares its search, while the fixed
 * kinds only set their colour counts.
 */
#include "colour/colour_lookup.h"

#include <algorithm>

TColorLookup::TColorLookup(const TPaletteColours&) {}

TFastColorLookup::TFastColorLookup(const TPaletteColours& palette) : TColorLookup(palette) {
  ColorCount = palette.Count;
  // Copies only Count entries, so Count must be at most 256.
  std::copy_n(palette.Entries.begin(), ColorCount, FPalette);
  uint32_t colours[256];
  for (int32_t i = 0; i < ColorCount; ++i) {
    // Packed as 0x00RRGGBB, the same form FindColour takes: red 0x12, green 0x34 and blue 0x56
    // give 0x123456.
    colours[i] = uint32_t(FPalette[i].peRed) << 16 | uint32_t(FPalette[i].peGreen) << 8 |
                 FPalette[i].peBlue;
    FChannels[i][0] = FPalette[i].peRed;
    FChannels[i][1] = FPalette[i].peGreen;
    FChannels[i][2] = FPalette[i].peBlue;
  }
  FSearch.SetPalette(colours, ColorCount);
}

TNetscapeColorLookup::TNetscapeColorLookup(const TPaletteColours& palette) : TColorLookup(palette) {
  ColorCount = 216;
}

TGrayScaleLookup::TGrayScaleLookup(const TPaletteColours& palette) : TColorLookup(palette) {
  ColorCount = 256;
}

TMonochromeLookup::TMonochromeLookup(const TPaletteColours& palette) : TColorLookup(palette) {
  ColorCount = 2;
}
