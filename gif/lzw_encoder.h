// TLZWEncoder: dictionary LZW coding of a frame's pixels into GIF image data.
//
// The coding loop keeps its bit accumulator, code width and dictionary in locals and hands
// bytes to the sub-block writer in chunks; the virtual EmitCode and EmitClear give the same
// bytes one code at a time and serve the end code and subclasses.
#pragma once

#include <cstdint>
#include <memory>

#include "gif/gif_encoder.h"
#include "gif/hash_table.h"

class TLZWEncoder : public TGIFEncoder {
 public:
  static constexpr int kMaxNear = 32;  // near colours tried for one pixel, nearest first

  // Lossy coding: where the dictionary holds no string for the next pixel, the coder may
  // extend the string with a pixel whose colour is within `level` of the pixel's own (the
  // largest channel difference), so strings grow longer at the price of a bounded error per
  // pixel. `rgb` holds `entries` colours of three bytes; the `transparent` index (-1 for
  // none) is never swapped with another. Level 0 codes exactly.
  void SetLossy(int level, const uint8_t* rgb, int entries, int transparent);

 protected:
  void EmitCode(int code) override;
  void EmitClear() override;
  void CompressPixels() override;

  uint16_t CurrentString = 0;
  uint16_t NextCode = 0;
  std::unique_ptr<THashTable> Dictionary;  // lives during CompressPixels

 private:
  template <bool kCheckColors, bool kLossy>
  void CompressAll();

  bool Lossy = false;
  uint8_t NearCount[256] = {};
  uint8_t Near[256][kMaxNear] = {};
};
