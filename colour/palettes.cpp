#include "colour/palettes.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "colour/dib.h"
#include "colour/octree_quantizer.h"
#include "colour/palette_refinement.h"
#include "platform/bitmap.h"
#include "platform/gdi.h"

namespace {

TPaletteEntry Entry(uint8_t red, uint8_t green, uint8_t blue, uint8_t flags) {
  TPaletteEntry entry;
  entry.peRed = red;
  entry.peGreen = green;
  entry.peBlue = blue;
  entry.peFlags = flags;
  return entry;
}

TPaletteColours GreyRamp(std::initializer_list<uint8_t> greys) {
  TPaletteColours colours;
  for (uint8_t grey : greys) colours.Entries[size_t(colours.Count++)] = Entry(grey, grey, grey, PC_NOCOLLAPSE);
  return colours;
}

TPaletteColours FromTable(const std::vector<TPaletteEntry>& table) {
  TPaletteColours colours;
  colours.Count = int(std::min<size_t>(table.size(), kMaxPaletteEntries));
  std::copy_n(table.begin(), colours.Count, colours.Entries.begin());
  return colours;
}

// Pixels the refinement looks at: one in kRefinementShare, but at least
// kRefinementSample (all of a smaller picture). A share rather than a fixed
// count: on large frames a fixed sample misses small features and moves the
// table from frame to frame with its luck, which costs fidelity and bytes
// (still pixels that change entry must be stored again); the passes cost
// about what they save in writing. One in four rather than one in eight:
// measured on camera-like and mixed clips, the steadier tables leave 1-7 %
// fewer bytes at about the same PSNR, and butteraugli is better on most.
constexpr int32_t kRefinementSample = 1 << 14;
constexpr int64_t kRefinementShare = 4;

// The octree's leaf averages are a seed: Lloyd passes over the sample of the
// picture's colours move entries first .. first + count - 1 to where they
// serve best.
void RefineWithSample(TPaletteColours& palette, int32_t first, int32_t count, TColourSample& sample) {
  uint32_t colours[256];
  const int32_t size = palette.Count;
  for (int32_t i = 0; i < size; ++i) {
    const TPaletteEntry& e = palette.Entries[size_t(i)];
    colours[i] = uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue;
  }
  RefinePalette(colours, size, first, count, sample.Histogram());
  for (int32_t i = first; i < first + count; ++i)
    palette.Entries[size_t(i)] = Entry(uint8_t(colours[i] >> 16), uint8_t(colours[i] >> 8), uint8_t(colours[i]),
                                       palette.Entries[size_t(i)].peFlags);
}

}  // namespace

TPaletteColours ColoursOf(HPALETTE palette) {
  TPaletteColours colours;
  if (palette) colours.Count = int(GetPaletteEntries(palette, 0, kMaxPaletteEntries, colours.Entries.data()));
  return colours;
}

HPALETTE CreatePaletteOf(const TPaletteColours& colours) {
  if (colours.Count <= 0) return nullptr;
  auto log = std::make_unique<TLogPalette>();
  log->palNumEntries = uint16_t(colours.Count);
  std::copy_n(colours.Entries.begin(), colours.Count, log->palPalEntry);
  return CreatePalette(log.get());
}

TPaletteColours OptimalColours(TDIB& reader, int32_t colors, int32_t colorBits, bool withSystemColors,
                               TPictureRowReader* alongside) {
  TPaletteColours palette;
  palette.Count = colors;
  int32_t firstFree = 0;
  if (withSystemColors) {
    // The static colours frame the picture's own: 10 at each end.
    const std::vector<TPaletteEntry>& fixed = StaticSystemColors();
    std::copy_n(fixed.begin(), 10, palette.Entries.begin());
    std::copy_n(fixed.begin() + 10, 10, palette.Entries.begin() + 246);
    colors = 236;
    firstFree = 10;
    palette.Count = 256;
  }

  // One walk: each row goes to the octree, to the refinement's sample and to
  // the caller's reader while it is in cache.
  const int32_t width = reader.Width(), height = reader.Height();
  const int64_t pixels = int64_t(width) * height;
  TColourSample sample(pixels, int32_t(std::max<int64_t>(kRefinementSample, pixels / kRefinementShare)));
  TRGBQuad table[256] = {};
  {
    TColorQuantizer quantizer(colors, colorBits);
    const uint8_t* above = nullptr;
    for (int32_t row = 0; row < height; ++row) {
      const auto* bgr = static_cast<const uint8_t*>(reader.RowAddress(row));
      quantizer.AddPixels(bgr, width);
      sample.AddRow(bgr, above, width);
      if (alongside) alongside->ReadRow(row);
      above = bgr;
    }
    quantizer.ReadColorTable(table);
  }
  for (int32_t i = 0; i < colors; ++i)
    palette.Entries[size_t(firstFree + i)] = Entry(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0);
  RefineWithSample(palette, firstFree, colors, sample);
  return palette;
}

TPaletteColours SystemColours() { return FromTable(StaticSystemColors()); }

TPaletteColours GrayColours() {
  TPaletteColours colours;
  colours.Count = 256;
  for (int i = 0; i < 256; ++i) colours.Entries[size_t(i)] = Entry(uint8_t(i), uint8_t(i), uint8_t(i), PC_NOCOLLAPSE);
  return colours;
}

TPaletteColours BlackWhiteColours() { return GreyRamp({0, 255}); }

TPaletteColours SystemGray4Colours() { return GreyRamp({0, 128, 192, 255}); }

TPaletteColours SystemHalftoneColours() { return FromTable(HalftoneColors()); }

TPaletteColours WebColours() {
  TPaletteColours colours;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        colours.Entries[size_t(colours.Count++)] = Entry(uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51), 0);
  return colours;
}

HPALETTE BuildOptimalPalette(TDIB& reader, int32_t colors, int32_t colorBits, bool withSystemColors) {
  return CreatePaletteOf(OptimalColours(reader, colors, colorBits, withSystemColors));
}

HPALETTE BuildOptimalPalette(TBitmap* bitmap, int32_t colors, int32_t colorBits, bool withSystemColors) {
  TDIBReader reader(bitmap, pf24bit);
  return BuildOptimalPalette(reader, colors, colorBits, withSystemColors);
}

HPALETTE MakeGrayPalette() { return CreatePaletteOf(GrayColours()); }

HPALETTE MakeBlackWhitePalette() { return CreatePaletteOf(BlackWhiteColours()); }

HPALETTE MakeSystemGray4Palette() { return CreatePaletteOf(SystemGray4Colours()); }

HPALETTE MakeSystemHalftonePalette() { return CreatePaletteOf(SystemHalftoneColours()); }

HPALETTE MakeWebPalette() { return CreatePaletteOf(WebColours()); }
