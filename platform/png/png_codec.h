// PNG coding on libpng: whole pictures in memory, 24-bit BGR bitmaps out,
// views and bitmaps in. Damaged or cut-short data raises
// EInvalidGraphic "PNG error: ..." with libpng's own words; nothing is
// printed and the process never ends on bad data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pixel_view.h"

class TBitmap;

// Decodes any PNG (grey, palette, 16-bit, interlaced, with or without
// transparency) into a 24-bit bitmap, 16-bit channels rounded to 8 bits;
// transparent pixels are laid over white, as a viewer shows them on a page. `out` is only
// changed on success. Pictures of more than MaxPngDecodePixels pixels are
// refused before any pixel is allocated.
void DecodePng(const uint8_t* data, size_t size, TBitmap& out);

// Encodes a view losslessly: Bgr24 and Bgrx32 as colour, Gray8 as grey,
// Indexed8 with its palette as a palette PNG (Indexed8 without one is
// refused with EInvalidGraphic). An empty view gives no bytes.
std::vector<uint8_t> EncodePng(const TPixelView& view);
// The same for a bitmap of any pixel format (below 24 bits it is converted
// to 24 bits first).
std::vector<uint8_t> EncodePng(const TBitmap& bitmap);

// Whole files: read and decode, or encode and write. EInvalidGraphic as
// above, EFOpenError / EFCreateError / EWriteError with the file's name
// when the file cannot be read or written.
void ReadPngFile(const std::string& path, TBitmap& out);
void WritePngFile(const TPixelView& view, const std::string& path);

// The largest picture DecodePng accepts, in pixels (2^28 unless changed).
// The fuzz target lowers it to keep each run small.
int64_t MaxPngDecodePixels();
void SetMaxPngDecodePixels(int64_t pixels);
