// Colour lookups: map a red, green, blue triple to a palette index and hand
// back the palette colour that the index stands for (the ditherers need it to
// compute the error).
//
// Thread rule: a lookup is created, used and destroyed by one thread within
// one reduction or rendering run. Only the caches of TFastColorLookup change
// after construction, and they only fill.
#pragma once

#include <cstdint>
#include <memory>

#include "colour/nearest_entry.h"
#include "colour/palettes.h"

class TColorLookup {
 public:
  // Lookups are picked at run time by class; every kind takes the palette's
  // colours, the fixed kinds ignore them.
  explicit TColorLookup(const TPaletteColours& palette);
  virtual ~TColorLookup() = default;
  TColorLookup(const TColorLookup&) = delete;
  TColorLookup& operator=(const TColorLookup&) = delete;

  // Index (0..255) of the palette entry for the colour; the entry's own
  // colour is handed back through the three out-parameters.
  virtual uint8_t Match(uint8_t red, uint8_t green, uint8_t blue, uint8_t& matchedRed,
                        uint8_t& matchedGreen, uint8_t& matchedBlue) = 0;

  // Number of palette entries the lookup maps onto. A lookup with no colours
  // must not be asked to match.
  int32_t ColorCount = 0;
};

// The truly nearest colour of an arbitrary palette: every colour maps to the
// entry at the smallest squared distance (lowest index among equals), so a
// colour the palette holds always maps to its own entry and a picture of at
// most 256 colours comes back exactly. Answers are cached by full colour.
class TFastColorLookup final : public TColorLookup {
 public:
  explicit TFastColorLookup(const TPaletteColours& palette);

  uint8_t Match(uint8_t red, uint8_t green, uint8_t blue, uint8_t& matchedRed,
                uint8_t& matchedGreen, uint8_t& matchedBlue) override {
    const int32_t index = FSearch.Find(red, green, blue);
    const TPaletteEntry& entry = FPalette[index];
    matchedRed = entry.peRed;
    matchedGreen = entry.peGreen;
    matchedBlue = entry.peBlue;
    return uint8_t(index);
  }

  // For the row walks: the entry of a colour given as 0x00RRGGBB, and an
  // entry's red, green, blue and 0 as four 32-bit lanes (16-byte aligned),
  // ready for vector arithmetic.
  int32_t FindColour(uint32_t colour) { return FSearch.FindColour(colour); }
  // The indices of `count` pixels of `bgr` (3 bytes a pixel: blue, green,
  // red), as Match gives them.
  void MatchRow(const uint8_t* bgr, int32_t count, uint8_t* indices) { FSearch.FindRow(bgr, count, indices); }
  const int32_t* Channels(int32_t index) const { return FChannels[index]; }

 private:
  TPaletteEntry FPalette[256] = {};
  alignas(16) int32_t FChannels[256][4] = {};
  TNearestEntrySearch FSearch;
};

// The 216-colour web-safe cube, red slowest. Each channel's level is
// (c + 3) div 51, so 0-47 -> 0, 48-98 -> 51, ..., 252-255 -> 255.
class TNetscapeColorLookup final : public TColorLookup {
 public:
  explicit TNetscapeColorLookup(const TPaletteColours& palette);

  uint8_t Match(uint8_t red, uint8_t green, uint8_t blue, uint8_t& matchedRed,
                uint8_t& matchedGreen, uint8_t& matchedBlue) override {
    const int32_t r = (red + 3) / 51, g = (green + 3) / 51, b = (blue + 3) / 51;
    matchedRed = uint8_t(r * 51);
    matchedGreen = uint8_t(g * 51);
    matchedBlue = uint8_t(b * 51);
    return uint8_t(r * 36 + g * 6 + b);
  }
};

// 256 greys; the index is the luminance (77 R + 150 G + 29 B) shr 8.
class TGrayScaleLookup final : public TColorLookup {
 public:
  explicit TGrayScaleLookup(const TPaletteColours& palette);

  uint8_t Match(uint8_t red, uint8_t green, uint8_t blue, uint8_t& matchedRed,
                uint8_t& matchedGreen, uint8_t& matchedBlue) override {
    const uint8_t grey = uint8_t((77 * red + 150 * green + 29 * blue) >> 8);
    matchedRed = matchedGreen = matchedBlue = grey;
    return grey;
  }
};

// Black (index 0) up to a weighted sum of 127 x 256, white (index 1) above.
class TMonochromeLookup final : public TColorLookup {
 public:
  explicit TMonochromeLookup(const TPaletteColours& palette);

  uint8_t Match(uint8_t red, uint8_t green, uint8_t blue, uint8_t& matchedRed,
                uint8_t& matchedGreen, uint8_t& matchedBlue) override {
    const bool white = 77 * red + 150 * green + 29 * blue > 127 * 256;
    matchedRed = matchedGreen = matchedBlue = white ? 255 : 0;
    return white ? 1 : 0;
  }
};
