// Little-endian integers in byte buffers, the order BMP, ICO and GIF files
// store them in.
#pragma once

#include <cstdint>
#include <vector>

namespace little_endian {

inline uint16_t GetU16(const uint8_t* bytes) { return uint16_t(bytes[0] | (bytes[1] << 8)); }

inline uint32_t GetU32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
         (uint32_t(bytes[3]) << 24);
}

// The low 16 bits of value.
inline void PutU16(uint8_t* bytes, uint32_t value) {
  bytes[0] = uint8_t(value);
  bytes[1] = uint8_t(value >> 8);
}

inline void PutU32(uint8_t* bytes, uint32_t value) {
  PutU16(bytes, value & 0xFFFF);
  PutU16(bytes + 2, value >> 16);
}

inline void AppendU16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

inline void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
  AppendU16(out, value & 0xFFFF);
  AppendU16(out, value >> 16);
}

}  // namespace little_endian
