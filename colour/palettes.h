// Palettes that pictures are reduced onto: an optimised palette computed
// from the picture by the octree quantizer, and fixed palettes (greys, black
// and white, four system greys, the system halftone palette, the web-safe
// cube). The colour code works on the colours themselves (TPaletteColours);
// the functions that return a palette handle are the GIF library's public
// forms of the same palettes: each returns a new handle (logical palette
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

// The colours of a palette handle (none for a dead or null handle), and a new
// handle holding the colours (null when there are none): where a caller's
// handle meets the colour code.
TPaletteColours ColoursOf(HPALETTE palette);
HPALETTE CreatePaletteOf(const TPaletteColours& colours);

// Another reader of a picture that OptimalColours reads: told of each row
// (top first) as soon as the palette's own readers are done with it, while it
// is still in cache, so the picture is walked once for both.
class TPictureRowReader {
 public:
  virtual ~TPictureRowReader() = default;
  virtual void ReadRow(int32_t row) = 0;
};

// An octree palette of `colors` entries (1..256) for the picture; leaves are
// created at `colorBits` (1..8). With system colours, entries 0..9 and
// 246..255 are the 20 static system colours and entries 10..245 hold 236
// octree colours, whatever `colors` says. The picture is read in 24 bits a
// pixel through the reader, in one walk, and left as it was; `alongside`
// (may be null) reads each row in the same walk. Entries past the tree's
// last leaf are black.
TPaletteColours OptimalColours(TDIB& reader, int32_t colors, int32_t colorBits, bool withSystemColors,
                               TPictureRowReader* alongside = nullptr);

// The 20 static system colours of the stock default palette.
TPaletteColours SystemColours();
// 256 greys, entry i = (i, i, i).
TPaletteColours GrayColours();
// Black, white.
TPaletteColours BlackWhiteColours();
// Greys 0, 128, 192, 255.
TPaletteColours SystemGray4Colours();
// The platform's halftone palette for the screen.
TPaletteColours SystemHalftoneColours();
// The 6x6x6 web-safe cube: entry r*36 + g*6 + b = (51r, 51g, 51b).
TPaletteColours WebColours();

// The same palettes as new handles. BuildOptimalPalette reads the bitmap in
// 24 bits a pixel and leaves it as it was.
HPALETTE BuildOptimalPalette(TBitmap* bitmap, int32_t colors, int32_t colorBits,
                             bool withSystemColors);
HPALETTE BuildOptimalPalette(TDIB& reader, int32_t colors, int32_t colorBits,
                             bool withSystemColors);
HPALETTE MakeGrayPalette();
HPALETTE MakeBlackWhitePalette();
HPALETTE MakeSystemGray4Palette();
HPALETTE MakeSystemHalftonePalette();
HPALETTE MakeWebPalette();
