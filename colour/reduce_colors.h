// The colour reduction driver: turns a bitmap of any pixel format into a new
// 8-bit palette-indexed bitmap by one of ten reduction methods (which
// palette) and one of seven dithering methods (how pixels map onto it).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "colour/palettes.h"
#include "colour/reduction_types.h"
#include "platform/bitmap.h"
#include "platform/palette.h"
#include "platform/pixel_view.h"

// Returns a new bitmap owned by the caller:
// - crKeepTrueColor: a 24-bit copy of the source;
// - other methods: an 8-bit device-independent bitmap of the source's size
//   whose colour table has 256 entries, the palette's followed by black;
// - an empty bitmap when the method or dithering ordinal is out of range or
//   the palette has no colours (for instance an empty given palette).
// The source is left alone (a source of another format is read through a
// 24-bit copy). `bits` (1..8) sets the colour
// count of crOptimized; `palette` is used by crGivenPalette only, and the
// caller keeps it. Errors propagate after everything made here is freed; a
// source of width or height 0 raises GIFException "Invalid image dimensions",
// crOptimized with bits outside 1..8 GIFException "Color bits must be 1 to 8".
std::unique_ptr<TBitmap> ReduceBitmapColors(TBitmap* bitmap, TReductionMethod method,
                                            TDitherMethod dither, int32_t bits,
                                            HPALETTE palette);


// Told of each index row as soon as it is written, while it is still in the
// cache: lets a caller compare rows without another pass over the picture.
class TReducedRowObserver {
 public:
  virtual ~TReducedRowObserver() = default;
  virtual void RowDone(int32_t row, const uint8_t* indices) = 0;
};

// ReduceBitmapColors over views, with the same palettes, lookups, dithering
// and results: reads the Bgr24 `source` (left unchanged), writes one palette
// index a pixel into `indices` (Indexed8, the source's size, rows the caller
// owns) and the method palette's colours into `colors`; `given` holds the
// colours of crGivenPalette (none: null). Nothing is allocated per row. False,
// with nothing written, where ReduceBitmapColors gives an empty bitmap (an
// ordinal outside its enumeration, a palette without colours), for
// crKeepTrueColor and for views of other layouts or sizes. Raises as
// ReduceBitmapColors does ("Invalid image dimensions" for an empty source).
// `optimized_colours` (1..256) caps crOptimized at that many colours instead
// of 2^bits, say to keep an entry of the table free; 0 leaves 2^bits.
bool ReduceViewColors(const TPixelView& source, TReductionMethod method, TDitherMethod dither,
                      int32_t bits, const TPaletteColours* given, const TMutablePixelView& indices,
                      TPaletteColours& colors, TReducedRowObserver* observer = nullptr,
                      int32_t optimized_colours = 0);
