// Any bytes as a picture file's header: a size or nothing, never a crash,
// and never a negative size.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "cli/picture_size.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const auto picture = ReadPictureSize(in);
  if (picture && (picture->width < 0 || picture->height < 0)) __builtin_trap();
  return 0;
}
