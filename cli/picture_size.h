// The size of a picture file (BMP, JPEG) read from its header alone, so that
// a command can judge the memory its pictures need before decoding any.
#pragma once

#include <istream>
#include <optional>
#include <string>

struct TPictureSize {
  int width = 0;
  int height = 0;
};

// Nothing when the file cannot be read or is neither a BMP nor a JPEG.
std::optional<TPictureSize> ReadPictureSize(const std::string& path);
// The same from the bytes of `in`, read from its start.
std::optional<TPictureSize> ReadPictureSize(std::istream& in);
