/*
 * TDIBReader gives rows of a bitmap in a wanted pixel format, converting a copy when the formats
 * differ. TDIBWriter builds an uncompressed bottom-up BMP in memory, allocating it at the first
 * RowAddress call. StoreIntoBitmap, called by the owner or by the destructor, wraps the buffer in
 * a file header, loads it into the bitmap and frees it.
 */
#include "colour/dib.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/gif_exception.h"
#include "platform/little_endian.h"
#include "platform/stream.h"

namespace {

using little_endian::PutU16;
using little_endian::PutU32;

constexpr int32_t kInfoHeaderSize = 40;
constexpr int32_t kFileHeaderSize = 14;

}  // namespace

// ---------------------------------------------------------------------------

TDIBReader::TDIBReader(TBitmap* bitmap, TPixelFormat pixelFormat) : TDIB(bitmap, pixelFormat) {
  if (bitmap->PixelFormat() != pixelFormat) {
    FConverted.Assign(bitmap);  // shares the pixels until the conversion below
    FConverted.SetPixelFormat(pixelFormat);
    // From here on, rows come from the converted copy, and the caller's bitmap keeps its own
    // format.
    FBitmap = &FConverted;
  }
  FWidth = FBitmap->GetWidth();
  FHeight = FBitmap->GetHeight();
}

void* TDIBReader::RowAddress(int32_t row) { return FBitmap->ScanLine(row); }

// ---------------------------------------------------------------------------

TDIBWriter::TDIBWriter(TBitmap* bitmap, TPixelFormat pixelFormat, int32_t width, int32_t height,
                       HPALETTE palette)
    : TDIB(bitmap, pixelFormat), FPalette(palette) {
  if (pixelFormat != pf8bit && pixelFormat != pf24bit)
    throw GIFException("Unsupported PixelFormat");
  if (width <= 0 || height <= 0) throw GIFException("Invalid image dimensions");
  FWidth = width;
  FHeight = height;
}

TDIBWriter::~TDIBWriter() {
  try {
    StoreIntoBitmap();
  } catch (...) {
    // Destruction must not throw; callers that care store first.
  }
  ReleaseBuffer();
}

void TDIBWriter::FreeBlock::operator()(uint8_t* block) const { std::free(block); }

void TDIBWriter::ReleaseBuffer() {
  FHeader.reset();
  FPixels.reset();
  FHeaderSize = 0;
  FPixelSize = 0;
}

void TDIBWriter::EnsureBuffer() {
  if (!FPixels) AllocateBuffer();
}

void TDIBWriter::AllocateBuffer() {
  // Released first, and again on any failure, so a failed allocation leaves no buffer and
  // EnsureBuffer tries again on the next call.
  ReleaseBuffer();
  try {
    const bool indexed = FPixelFormat == pf8bit;
    const int32_t bits = indexed ? 8 : 24;
    const int32_t headerSize = indexed ? kInfoHeaderSize + 256 * 4 : kInfoHeaderSize;
    FHeader.reset(new uint8_t[headerSize]());
    FHeaderSize = headerSize;

    uint8_t* h = FHeader.get();
    PutU32(h + 0, kInfoHeaderSize);
    PutU32(h + 4, uint32_t(FWidth));
    // RowAddress maps top-down row numbers onto this bottom-up storage.
    PutU32(h + 8, uint32_t(FHeight));  // positive: bottom-up
    PutU16(h + 12, 1);                 // planes
    PutU16(h + 14, uint32_t(bits));
    // compression 0 (uncompressed), image size 0, resolutions 0: already zero
    if (indexed) {
      uint32_t count = 0;
      TPaletteEntry entries[256];
      // A missing or short palette leaves the remaining entries of the 256 black, and the fourth
      // byte of every entry stays 0.
      if (FPalette) count = GetPaletteEntries(FPalette, 0, 256, entries);
      uint8_t* quad = h + kInfoHeaderSize;
      for (uint32_t i = 0; i < count; ++i, quad += 4) {
        quad[0] = entries[i].peBlue;
        quad[1] = entries[i].peGreen;
        quad[2] = entries[i].peRed;
      }
      PutU32(h + 32, 256);    // colours used: always a full table
      PutU32(h + 36, count);  // colours important: the palette's own
    }

    // Rows are padded using 32 as the alignment: 3 pixels at 24 bits take 9 bytes, padded to 12.
    FStride = RowStride(FWidth, bits, 32);
    // Computed in int64_t so that stride times height cannot overflow before the check against the
    // BMP's 32-bit size fields.
    const int64_t pixelSize = FStride * int64_t(FHeight);
    // The whole picture must fit the 32-bit size fields of a BMP image.
    if (pixelSize > int64_t(std::numeric_limits<uint32_t>::max()) - kFileHeaderSize - headerSize)
      throw EOutOfMemory("Failed to allocate memory for GIF DIB");
    // calloc hands out zeroed memory without touching every page first.
    FPixels.reset(static_cast<uint8_t*>(std::calloc(size_t(pixelSize), 1)));
    if (!FPixels) throw EOutOfMemory("Failed to allocate memory for GIF DIB");
    FPixelSize = pixelSize;
  } catch (...) {
    ReleaseBuffer();
    throw;
  }
}

void* TDIBWriter::RowAddress(int32_t row) {
  EnsureBuffer();
  if (!FPixels) throw GIFException("Image has no DIB");
  if (row < 0 || row >= FHeight) throw EInvalidGraphicOperation("Scan line index out of range");
  // Row 0 is the top row and lies last in memory: with a height of 100, row 0 starts 99 strides
  // in.
  return FPixels.get() + (int64_t(FHeight) - 1 - row) * FStride;
}

void TDIBWriter::StoreIntoBitmap() {
  if (!FPixels) return;
  TMemoryStream stream;
  uint8_t fileHeader[kFileHeaderSize] = {};
  PutU16(fileHeader + 0, 19778);  // "BM"
  // The file size at offset 2 and the pixel offset at 10 fit in 32 bits, as checked at allocation.
  PutU32(fileHeader + 2, uint32_t(kFileHeaderSize + FHeaderSize + FPixelSize));
  PutU32(fileHeader + 10, uint32_t(kFileHeaderSize + FHeaderSize));
  stream.SetSize(kFileHeaderSize + FHeaderSize + FPixelSize);
  stream.WriteBuffer(fileHeader, kFileHeaderSize);
  stream.WriteBuffer(FHeader.get(), FHeaderSize);
  stream.WriteBuffer(FPixels.get(), FPixelSize);
  // Rewound so that LoadFromStream reads from the file header.
  stream.SetPosition(0);
  FBitmap->LoadFromStream(&stream);
  // Freed after loading, so a second store, such as the destructor's after an explicit one, does
  // nothing.
  ReleaseBuffer();
}
