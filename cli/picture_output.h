// Which format an output is written in, chosen by its name's extension as the
// peers choose it, and the pictures written in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TBitmap;

enum class TPictureFormat { Jpeg, Png, Bmp };

// The picture format the name's extension asks for (.jpg, .jpeg, .png, .bmp,
// in any case); `fallback` for a name without an extension and for "-".
// TUsageError naming `option` and the extension for any other.
TPictureFormat PictureFormatOf(const std::string& name, TPictureFormat fallback, const std::string& option);

// Refuses (TUsageError naming `option`) a name whose extension is not .gif;
// a name without an extension and "-" are taken.
void CheckGifOutputName(const std::string& name, const std::string& option = "-o");

// The picture's bytes in `format` (JPEG at quality 90, PNG and BMP lossless, 24 bits).
std::vector<uint8_t> EncodePicture(const TBitmap& picture, TPictureFormat format);
