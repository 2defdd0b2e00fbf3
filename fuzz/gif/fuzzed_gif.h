// What the GIF fuzz targets share: fuzzer bytes in a memory stream, read
// under small budgets so that each run stays fast (larger frames take the
// same paths).
#pragma once

#include <cstddef>
#include <cstdint>

#include "gif/gif_image.h"
#include "platform/stream.h"

// Sets the reader's budgets low and puts `data` in `stream` at position 0.
void PrepareFuzzedGif(const uint8_t* data, size_t size, TMemoryStream& stream);

// A GIF image whose warnings are ignored, as a command that only reads it.
void IgnoreWarnings(TGIFImage& image);
