// Logical palettes: up to 256 entries of red, green, blue and flags, behind
// an HPALETTE handle (see gdi.h for ownership). Also the stock default
// palette and the halftone palette.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi.h"
#include "platform/types.h"

// Entry flags.
constexpr uint8_t PC_RESERVED = 0x01;
constexpr uint8_t PC_EXPLICIT = 0x02;
constexpr uint8_t PC_NOCOLLAPSE = 0x04;

// One entry of a device-independent bitmap's colour table: blue, green,
// red, reserved (0), exactly as stored in BMP files.
struct TRGBQuad {
  uint8_t rgbBlue = 0;
  uint8_t rgbGreen = 0;
  uint8_t rgbRed = 0;
  uint8_t rgbReserved = 0;
  friend bool operator==(const TRGBQuad&, const TRGBQuad&) = default;
};

// A 24-bit pixel as stored in a row: blue, green, red.
struct TRGBTriple {
  uint8_t rgbtBlue = 0;
  uint8_t rgbtGreen = 0;
  uint8_t rgbtRed = 0;
};

constexpr int kMaxPaletteEntries = 256;

// A logical palette record with room for the largest palette.
struct TLogPalette {
  uint16_t palVersion = 0x300;
  uint16_t palNumEntries = 0;
  TPaletteEntry palPalEntry[kMaxPaletteEntries] = {};
};
using TMaxLogPalette = TLogPalette;

// A new palette of Log->palNumEntries entries (1..256). Null, with the last
// error set to EINVAL, for a null record or a count outside 1..256.
HPALETTE CreatePalette(const TLogPalette* Log);
// Convenience: a new palette holding these entries (1..256), or null.
HPALETTE CreatePaletteFromEntries(const std::vector<TPaletteEntry>& Entries);
// Copies entries Start.. into Out; answers the number copied. With Out null
// answers the palette's entry count. A dead or null handle answers 0.
unsigned GetPaletteEntries(HPALETTE Palette, unsigned Start, unsigned Count, TPaletteEntry* Out);
// All entries of a palette (empty for a dead or null handle).
std::vector<TPaletteEntry> PaletteEntries(HPALETTE Palette);
// A new palette with the same entries; null for a dead or null handle.
HPALETTE CopyPalette(HPALETTE Palette);
// Index of the entry nearest to Color (squared distance; first wins ties).
unsigned GetNearestPaletteIndex(HPALETTE Palette, uint32_t Color);

// The 20 static system colours of the stock default palette: entries 0..9
// are the dark and basic colours, 10..19 the light ones.
const std::vector<TPaletteEntry>& StaticSystemColors();

// The halftone palette (256 entries, owned by the caller). Its colours:
// entries 0..9 the first ten static colours, 10..225 the 6x6x6 colour cube
// (levels 0, 51, 102, 153, 204, 255; index 10 + 36r + 6g + b), 226..245 twenty
// greys (255k/21 rounded down, k = 1..20), 246..255 the last ten
// static colours. The device context is not consulted.
HPALETTE CreateHalftonePalette(HDC DC);
// The same 256 colours as a table.
const std::vector<TPaletteEntry>& HalftoneColors();
