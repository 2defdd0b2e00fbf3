#include "colour/palettes.h"

#include <algorithm>
#include <memory>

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

HPALETTE GreyRamp(std::initializer_list<uint8_t> greys) {
  auto log = std::make_unique<TLogPalette>();
  log->palNumEntries = uint16_t(greys.size());
  int i = 0;
  for (uint8_t grey : greys) log->palPalEntry[i++] = Entry(grey, grey, grey, PC_NOCOLLAPSE);
  return CreatePalette(log.get());
}

// Pixels the refinement looks at: one in kRefinementShare, but at least
// kRefinementSample (all of a smaller picture). A share rather than a fixed
// count: on large frames a fixed sample misses small features and moves the
// table from frame to frame with its luck, which costs fidelity and bytes
// (still pixels that change entry must be stored again); the passes cost
// about what they save in writing.
constexpr int32_t kRefinementSample = 1 << 14;
constexpr int64_t kRefinementShare = 8;

// The octree's leaf averages are a seed: Lloyd passes over the picture's
// colours move entries first .. first + count - 1 to where they serve best.
void RefineWithPicture(TLogPalette& log, int32_t first, int32_t count, TDIB& reader) {
  const int32_t width = reader.Width(), height = reader.Height();
  const int64_t pixels = int64_t(width) * height;
  TColourSample sample(pixels, int32_t(std::max<int64_t>(kRefinementSample, pixels / kRefinementShare)));
  const uint8_t* above = nullptr;
  for (int32_t row = 0; row < height; ++row) {
    const auto* bgr = static_cast<const uint8_t*>(reader.RowAddress(row));
    sample.AddRow(bgr, above, width);
    above = bgr;
  }
  uint32_t colours[256];
  const int32_t size = log.palNumEntries;
  for (int32_t i = 0; i < size; ++i) {
    const TPaletteEntry& e = log.palPalEntry[i];
    colours[i] = uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue;
  }
  RefinePalette(colours, size, first, count, sample.Histogram());
  for (int32_t i = first; i < first + count; ++i)
    log.palPalEntry[i] = Entry(uint8_t(colours[i] >> 16), uint8_t(colours[i] >> 8),
                               uint8_t(colours[i]), log.palPalEntry[i].peFlags);
}

}  // namespace

HPALETTE BuildOptimalPalette(TDIB& reader, int32_t colors, int32_t colorBits,
                             bool withSystemColors) {
  auto log = std::make_unique<TLogPalette>();
  log->palNumEntries = uint16_t(colors);
  int32_t firstFree = 0;
  if (withSystemColors) {
    // The static colours frame the picture's own: 10 at each end.
    HPALETTE stock = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    GetPaletteEntries(stock, 0, 10, &log->palPalEntry[0]);
    GetPaletteEntries(stock, 10, 10, &log->palPalEntry[246]);
    colors = 236;
    firstFree = 10;
    log->palNumEntries = 256;
  }

  TRGBQuad table[256] = {};
  {
    TColorQuantizer quantizer(colors, colorBits);
    quantizer.AddPicture(reader);
    quantizer.ReadColorTable(table);
  }
  for (int32_t i = 0; i < colors; ++i)
    log->palPalEntry[firstFree + i] = Entry(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0);
  RefineWithPicture(*log, firstFree, colors, reader);
  return CreatePalette(log.get());
}

HPALETTE BuildOptimalPalette(TBitmap* bitmap, int32_t colors, int32_t colorBits,
                             bool withSystemColors) {
  TDIBReader reader(bitmap, pf24bit);
  return BuildOptimalPalette(reader, colors, colorBits, withSystemColors);
}

HPALETTE MakeGrayPalette() {
  auto log = std::make_unique<TLogPalette>();
  log->palNumEntries = 256;
  for (int i = 0; i < 256; ++i)
    log->palPalEntry[i] = Entry(uint8_t(i), uint8_t(i), uint8_t(i), PC_NOCOLLAPSE);
  return CreatePalette(log.get());
}

HPALETTE MakeBlackWhitePalette() { return GreyRamp({0, 255}); }

HPALETTE MakeSystemGray4Palette() { return GreyRamp({0, 128, 192, 255}); }

HPALETTE MakeSystemHalftonePalette() {
  HDC dc = CheckGdiHandle(GetDC(nullptr));
  struct Release {
    HDC DC;
    ~Release() { ReleaseDC(nullptr, DC); }
  } release{dc};
  return CreateHalftonePalette(dc);
}

HPALETTE MakeWebPalette() {
  auto log = std::make_unique<TLogPalette>();
  log->palNumEntries = 216;
  int i = 0;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        log->palPalEntry[i++] = Entry(uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51), 0);
  return CreatePalette(log.get());
}
