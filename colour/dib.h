// Row access to bitmaps for colour reduction: a reader over an existing
// bitmap in a chosen pixel format, and a writer that builds a private
// device-independent picture (8 bits a pixel with a 256-entry colour table,
// or 24 bits) in plain memory and hands it to a bitmap in one load when it
// is destroyed. Rows are addressed top first (row 0 is the top row).
//
// Thread rule: one reader or writer is used by one thread within one
// reduction or rendering call; the bitmap must outlive it.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/bitmap.h"
#include "platform/palette.h"

// Bytes in a row of `pixels` pixels at `bitsPerPixel`, padded to a multiple
// of `alignment` bits (all callers use 32).
constexpr int32_t RowStride(int32_t pixels, int32_t bitsPerPixel, int32_t alignment) {
  return int32_t(((int64_t(pixels) * bitsPerPixel + alignment - 1) & ~int64_t(alignment - 1)) >> 3);
}

class TDIB {
 public:
  // The bitmap is not owned.
  TDIB(TBitmap* bitmap, TPixelFormat pixelFormat) : FBitmap(bitmap), FPixelFormat(pixelFormat) {}
  virtual ~TDIB() = default;
  TDIB(const TDIB&) = delete;
  TDIB& operator=(const TDIB&) = delete;

  // Address of the first byte of pixel row `row` (0 = top row).
  virtual void* RowAddress(int32_t row) = 0;

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  TPixelFormat PixelFormat() const { return FPixelFormat; }

 protected:
  TBitmap* FBitmap;
  TPixelFormat FPixelFormat;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
};

// Reads the rows of an existing bitmap in the given pixel format: its own
// rows when it has that format, else those of a converted copy made here.
// The caller's bitmap is left as it was.
class TDIBReader final : public TDIB {
 public:
  TDIBReader(TBitmap* bitmap, TPixelFormat pixelFormat);
  // The scan line read; outside 0..Height()-1 the bitmap raises
  // EInvalidGraphic "Scan line index out of range".
  void* RowAddress(int32_t row) override;

 private:
  TBitmap FConverted;  // the copy read when the bitmap's format is another
};

// Builds a bottom-up picture of the given size in memory, 8 bits a pixel
// (colour table from the palette, padded with black to 256 entries) or 24
// bits (blue, green, red). The memory is allocated on the first RowAddress;
// destruction stores the picture into the bitmap, which then becomes a
// device-independent bitmap of the writer's size, depth and colour table.
// A writer whose rows were never asked for leaves the bitmap untouched.
class TDIBWriter final : public TDIB {
 public:
  // pixelFormat: pf8bit or pf24bit, else GIFException "Unsupported
  // PixelFormat". Width and height must be positive, else GIFException
  // "Invalid image dimensions". The palette (may be null) is not owned and
  // must stay alive until the picture is built.
  TDIBWriter(TBitmap* bitmap, TPixelFormat pixelFormat, int32_t width, int32_t height,
             HPALETTE palette);
  // Stores the picture into the bitmap if one was built. Errors while
  // storing are swallowed here: call StoreIntoBitmap first to see them.
  ~TDIBWriter() override;

  // Builds the picture on first use. A row outside 0..Height()-1 raises
  // EInvalidGraphicOperation "Scan line index out of range".
  void* RowAddress(int32_t row) override;

  // Hands the picture to the bitmap through an in-memory BMP image and
  // drops it; nothing happens when no picture was built.
  void StoreIntoBitmap();

  // The header block (40-byte info header, then 256 colour table entries
  // for 8 bits a pixel), null while no picture exists.
  const uint8_t* HeaderBlock() const { return FHeader.get(); }
  int32_t HeaderSize() const { return FHeaderSize; }
  int64_t PixelSize() const { return FPixelSize; }

 private:
  void EnsureBuffer();
  void AllocateBuffer();
  void ReleaseBuffer();

  std::unique_ptr<uint8_t[]> FHeader;
  struct FreeBlock {
    void operator()(uint8_t* block) const;
  };
  std::unique_ptr<uint8_t, FreeBlock> FPixels;
  int32_t FHeaderSize = 0;
  int64_t FPixelSize = 0;
  int64_t FStride = 0;
  HPALETTE FPalette;
};
