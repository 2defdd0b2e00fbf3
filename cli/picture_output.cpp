/*
 * Chooses a picture format from an output name's extension, or checks that a name is for GIF
 * output. It encodes a bitmap as PNG through EncodePng, or as JPEG or BMP by saving into a memory
 * stream and copying its bytes out. "-" and names without an extension are given the fallback or
 * let through, since there is nothing to judge.
 */
#include "cli/picture_output.h"

#include <algorithm>
#include <filesystem>

#include "cli/cli_command.h"
#include "platform/bitmap.h"
#include "platform/jpeg/jpeg_image.h"
#include "platform/png/png_codec.h"
#include "platform/stream.h"

namespace {

// The extension without its dot, in lower case; "" for none.
std::string Extension(const std::string& name) {
  // For example, "Clip.JPEG" gives ".JPEG"; the dot is dropped and the rest lower-cased to "jpeg".
  std::string extension = std::filesystem::path(name).extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace

TPictureFormat PictureFormatOf(const std::string& name, TPictureFormat fallback, const std::string& option) {
  if (name == "-") return fallback;
  const std::string extension = Extension(name);
  if (extension.empty()) return fallback;
  if (extension == "jpg" || extension == "jpeg") return TPictureFormat::Jpeg;
  if (extension == "png") return TPictureFormat::Png;
  if (extension == "bmp") return TPictureFormat::Bmp;
  // Any other extension is a usage error naming the option, the name and the extension.
  throw TUsageError{option + " " + name + ": cannot write ." + extension + " pictures; name a .jpg, .png or .bmp file"};
}

void CheckGifOutputName(const std::string& name, const std::string& option) {
  if (name == "-") return;
  const std::string extension = Extension(name);
  // An extension of "gif" in any case passes, because Extension lower-cases it.
  if (!extension.empty() && extension != "gif")
    throw TUsageError{option + " " + name + ": writes GIF only; name a .gif file, not ." + extension};
}

std::vector<uint8_t> EncodePicture(const TBitmap& picture, TPictureFormat format) {
  switch (format) {
    case TPictureFormat::Png:
      return EncodePng(picture);
    case TPictureFormat::Jpeg: {
      TJPEGImage jpeg;
      jpeg.Assign(const_cast<TBitmap*>(&picture));
      TMemoryStream stream;
      jpeg.SaveToStream(&stream);
      const auto* bytes = static_cast<const uint8_t*>(stream.Memory());
      return std::vector<uint8_t>(bytes, bytes + stream.Size());
    }
    case TPictureFormat::Bmp: {
      TBitmap colour;
      colour.Assign(const_cast<TBitmap*>(&picture));
      // The conversion to 24 bits is done on a copy, so the caller's bitmap keeps its own pixel
      // format.
      colour.SetPixelFormat(pf24bit);
      TMemoryStream stream;
      colour.SaveToStream(&stream);
      const auto* bytes = static_cast<const uint8_t*>(stream.Memory());
      return std::vector<uint8_t>(bytes, bytes + stream.Size());
    }
  }
  // Reached only for a value outside the three formats; the result is then empty.
  return {};
}
