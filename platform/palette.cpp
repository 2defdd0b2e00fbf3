/*
 * Implements logical palettes as PaletteObject records registered behind HPALETTE handles. Every
 * lookup goes through FindPalette, so a dead or null handle comes back null and each function
 * answers with its own failure value. New palettes copy the entries given. The 20 static colours
 * and the 256-colour halftone table are built once as function-local statics, and the stock
 * palette is created once and marked stock.
 */
#include "platform/palette.h"

#include <cerrno>
#include <memory>

#include "platform/device_context.h"

using platform_detail::PaletteObject;

namespace {
PaletteObject* LivePalette(HPALETTE Palette) { return platform_detail::FindPalette(Palette); }

HPALETTE NewStockPalette(std::vector<TPaletteEntry> entries) {
  auto palette = std::make_unique<PaletteObject>();
  palette->stock = true;
  palette->entries = std::move(entries);
  return platform_detail::Register<HPALETTE>(std::move(palette));
}

std::vector<TPaletteEntry> MakeHalftoneColors() {
  const auto& fixed = StaticSystemColors();
  // The halftone table is these ten, the 216-colour cube, 20 greys, then the last ten: 10 + 216 +
  // 20 + 10 = 256.
  std::vector<TPaletteEntry> colors(fixed.begin(), fixed.begin() + 10);
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        colors.push_back({uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51), 0});
  for (int k = 1; k <= 20; ++k) {
    // Integer division rounds down: k = 1 gives 12 and k = 20 gives 5100 / 21 = 242, so neither
    // black nor white appears twice.
    auto level = uint8_t(255 * k / 21);
    colors.push_back({level, level, level, 0});
  }
  colors.insert(colors.end(), fixed.begin() + 10, fixed.end());
  return colors;
}
}  // namespace

HPALETTE CreatePaletteFromEntries(const std::vector<TPaletteEntry>& Entries) {
  if (Entries.empty() || Entries.size() > kMaxPaletteEntries) {
    SetLastError(EINVAL);
    return nullptr;
  }
  auto palette = std::make_unique<PaletteObject>();
  palette->entries = Entries;
  return platform_detail::Register<HPALETTE>(std::move(palette));
}

HPALETTE CreatePalette(const TLogPalette* Log) {
  // Checked before the vector is built, because a count above 256 would read past palPalEntry.
  if (Log == nullptr || Log->palNumEntries == 0 || Log->palNumEntries > kMaxPaletteEntries) {
    SetLastError(EINVAL);
    return nullptr;
  }
  return CreatePaletteFromEntries(
      std::vector<TPaletteEntry>(Log->palPalEntry, Log->palPalEntry + Log->palNumEntries));
}

unsigned GetPaletteEntries(HPALETTE Palette, unsigned Start, unsigned Count, TPaletteEntry* Out) {
  PaletteObject* palette = LivePalette(Palette);
  if (palette == nullptr) return 0;
  unsigned size = unsigned(palette->entries.size());
  // A null Out is the size query; Start and Count are then ignored.
  if (Out == nullptr) return size;
  if (Start >= size) return 0;
  // Copies at most what remains after Start: 16 entries, Start 10, Count 20 give 6.
  unsigned n = Count < size - Start ? Count : size - Start;
  for (unsigned i = 0; i < n; ++i) Out[i] = palette->entries[Start + i];
  return n;
}

std::vector<TPaletteEntry> PaletteEntries(HPALETTE Palette) {
  PaletteObject* palette = LivePalette(Palette);
  return palette != nullptr ? palette->entries : std::vector<TPaletteEntry>{};
}

HPALETTE CopyPalette(HPALETTE Palette) {
  PaletteObject* palette = LivePalette(Palette);
  if (palette == nullptr) {
    SetLastError(EINVAL);
    return nullptr;
  }
  return CreatePaletteFromEntries(palette->entries);
}

unsigned GetNearestPaletteIndex(HPALETTE Palette, uint32_t Color) {
  PaletteObject* palette = LivePalette(Palette);
  if (palette == nullptr) return 0xFFFFFFFF;
  // Red is read from the low byte, then green, then blue.
  int r = Color & 0xFF, g = (Color >> 8) & 0xFF, b = (Color >> 16) & 0xFF;
  unsigned best = 0;
  // Larger than the greatest possible distance, 3 x 255 x 255 = 195075, so entry 0 is always taken
  // first; strict less-than keeps the first of equally near entries.
  int best_distance = 1 << 30;
  for (unsigned i = 0; i < palette->entries.size(); ++i) {
    const auto& e = palette->entries[i];
    int dr = e.peRed - r, dg = e.peGreen - g, db = e.peBlue - b;
    int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return best;
}

const std::vector<TPaletteEntry>& StaticSystemColors() {
  static const std::vector<TPaletteEntry> colors = {
      {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
      {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
      {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
      {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
      {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
  };
  return colors;
}

const std::vector<TPaletteEntry>& HalftoneColors() {
  static const std::vector<TPaletteEntry> colors = MakeHalftoneColors();
  return colors;
}

HPALETTE CreateHalftonePalette(HDC /*DC*/) { return CreatePaletteFromEntries(HalftoneColors()); }

HGDIOBJ GetStockObject(int Which) {
  if (Which != DEFAULT_PALETTE) {
    SetLastError(EINVAL);
    return nullptr;
  }
  // Created on the first call; every DEFAULT_PALETTE request then answers the same handle.
  static HPALETTE stock = NewStockPalette(StaticSystemColors());
  return stock;
}
