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
 protected:
  void EmitCode(int code) override;
  void EmitClear() override;
  void CompressPixels() override;

  uint16_t CurrentString = 0;
  uint16_t NextCode = 0;
  std::unique_ptr<THashTable> Dictionary;  // lives during CompressPixels

 private:
  template <bool kCheckColors>
  void CompressAll();
};
