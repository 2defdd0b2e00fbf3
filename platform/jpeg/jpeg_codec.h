// JPEG coding on libjpeg(-turbo): whole pictures in memory, 24-bit BGR
// bitmaps in and out. libjpeg's fatal errors, and the warnings that mean the
// data is damaged or cut short, become EInvalidGraphic with libjpeg's own
// message; the process never ends on bad data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TBitmap;

namespace jpeg_detail {

// Decodes at full scale into a 24-bit bitmap (grey and CMYK pictures become
// colour). `out` is only changed on success.
void Decode(const uint8_t* data, size_t size, TBitmap& out);

// The picture's size from its header alone, without decoding; false when
// the data is no JPEG.
bool ReadSize(const uint8_t* data, size_t size, int& width, int& height);

// Encodes a bitmap of any pixel format: colour, baseline, the given quality
// (1..100). An empty bitmap gives no bytes.
std::vector<uint8_t> Encode(TBitmap& source, int quality);

// Pictures with more pixels than this are refused before any pixel is
// allocated. The fuzz target lowers it to keep each run small.
int64_t MaxDecodePixels();
void SetMaxDecodePixels(int64_t pixels);

}  // namespace jpeg_detail
