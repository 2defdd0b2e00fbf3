// Palettes that pictures are reduced onto: an optimised palette computed
// from the picture by the octree quantizer, and fixed palettes (greys, black
// and white, four system greys, the system halftone palette, the web-safe
// cube). Every function returns a new palette handle (logical palette
// version 0x300) that the caller owns and deletes with DeleteObject.
#pragma once

#include <array>
#include <cstdint>

#include "platform/palette.h"

class TBitmap;
class TDIB;

// A palette as the colour and GIF libraries hand it to each other: its colours
// in order and how many there are (at most 256). Handles (HPALETTE) stay at the
// libraries' outer edge, for callers that hold one.
struct TPaletteColours {
  std::array<TPaletteEntry, kMaxPaletteEntries> Entries{};
  int Count = 0;
};

// An octree palette of `colors` entries (1..256) for the picture; leaves are
// created at `colorBits` (1..8). With system colours, entries 0..9 and
// 246..255 are the 20 static system colours and entries 10..245 hold 236
// octree colours, whatever `colors` says. The bitmap is read in 24 bits a
// pixel and left as it was. Entries past the tree's last leaf are black.
HPALETTE BuildOptimalPalette(TBitmap* bitmap, int32_t colors, int32_t colorBits,
                             bool withSystemColors);
// The same over an existing 24-bit row reader of the picture.
HPALETTE BuildOptimalPalette(TDIB& reader, int32_t colors, int32_t colorBits,
                             bool withSystemColors);

// 256 greys, entry i = (i, i, i).
HPALETTE MakeGrayPalette();
// Black, white.
HPALETTE MakeBlackWhitePalette();
// Greys 0, 128, 192, 255.
HPALETTE MakeSystemGray4Palette();
// The platform's halftone palette for the screen.
HPALETTE MakeSystemHalftonePalette();
// The 6x6x6 web-safe cube: entry r*36 + g*6 + b = (51r, 51g, 51b).
HPALETTE MakeWebPalette();
