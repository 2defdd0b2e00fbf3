#include "colour/colour_lookup.h"

TColorLookup::TColorLookup(HPALETTE) {}

TFastColorLookup::TFastColorLookup(HPALETTE palette) : TColorLookup(palette) {
  ColorCount = palette ? int32_t(GetPaletteEntries(palette, 0, 256, FPalette)) : 0;
  uint32_t colours[256];
  for (int32_t i = 0; i < ColorCount; ++i)
    colours[i] = uint32_t(FPalette[i].peRed) << 16 | uint32_t(FPalette[i].peGreen) << 8 |
                 FPalette[i].peBlue;
  FSearch.SetPalette(colours, ColorCount);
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
