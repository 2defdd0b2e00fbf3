#include "cli/picture_size.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/jpeg/jpeg_codec.h"

namespace {

// BMP: "BM", the info header's size at 14, then the size as 16-bit values
// (the old 12-byte header) or 32-bit ones (height negative for top-down rows).
std::optional<TPictureSize> BmpSize(const std::vector<uint8_t>& head) {
  if (head.size() < 26) return std::nullopt;
  const uint32_t info_size = head[14] | head[15] << 8 | head[16] << 16 | uint32_t(head[17]) << 24;
  if (info_size == 12) return TPictureSize{head[18] | head[19] << 8, head[20] | head[21] << 8};
  const auto s32 = [&](size_t at) {
    return int32_t(head[at] | head[at + 1] << 8 | head[at + 2] << 16 | uint32_t(head[at + 3]) << 24);
  };
  const int64_t width = s32(18), height = std::llabs(int64_t{s32(22)});
  if (width < 0 || width > INT32_MAX || height > INT32_MAX) return std::nullopt;
  return TPictureSize{static_cast<int>(width), static_cast<int>(height)};
}

}  // namespace

std::optional<TPictureSize> ReadPictureSize(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return ReadPictureSize(file);
}

std::optional<TPictureSize> ReadPictureSize(std::istream& file) {
  std::vector<uint8_t> head(26);
  file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(file.gcount()));
  if (head.size() >= 2 && head[0] == 'B' && head[1] == 'M') return BmpSize(head);
  if (head.size() >= 2 && head[0] == 0xFF && head[1] == 0xD8) {
    // The frame header may follow large metadata blocks: the whole file is read.
    head.insert(head.end(), std::istreambuf_iterator<char>(file), {});
    TPictureSize size;
    if (jpeg_detail::ReadSize(head.data(), head.size(), size.width, size.height)) return size;
  }
  return std::nullopt;
}
