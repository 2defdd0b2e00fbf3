// The colour reduction driver: turns a bitmap of any pixel format into a new
// 8-bit palette-indexed bitmap by one of ten reduction methods (which
// palette) and one of seven dithering methods (how pixels map onto it).
#pragma once

#include <cstdint>
#include <memory>

#include "colour/reduction_types.h"
#include "platform/bitmap.h"
#include "platform/palette.h"

// Returns a new bitmap owned by the caller:
// - crKeepTrueColor: a 24-bit copy of the source;
// - other methods: an 8-bit device-independent bitmap of the source's size
//   whose colour table has 256 entries, the palette's followed by black;
// - an empty bitmap when the method or dithering ordinal is out of range or
//   the palette has no colours (for instance an empty given palette).
// The source is converted to 24 bits a pixel in place (except for
// crKeepTrueColor) and otherwise left alone. `bits` (1..8) sets the colour
// count of crOptimized; `palette` is used by crGivenPalette only, and the
// caller keeps it. Errors propagate after everything made here is freed; a
// source of width or height 0 raises GIFException "Invalid image dimensions",
// crOptimized with bits outside 1..8 GIFException "Color bits must be 1 to 8".
std::unique_ptr<TBitmap> ReduceBitmapColors(TBitmap* bitmap, TReductionMethod method,
                                            TDitherMethod dither, int32_t bits,
                                            HPALETTE palette);
