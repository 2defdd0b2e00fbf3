// TBitmap: a raster picture in memory. Pixel formats 1, 4, 8, 15 (5-5-5),
// 16 (5-6-5), 24 (blue, green, red) and 32 bits (blue, green, red, unused),
// or the display's own (pfDevice, stored as 32 bits). Rows are top to
// bottom, each padded to a multiple of 4 bytes. Bitmaps of 8 bits or fewer
// have a colour table; any bitmap may carry a palette. Loads and saves BMP.
// Assignment shares the pixels until either side writes (copy on write).
// Thread rule: a TBitmap is used by one thread at a time; two TBitmaps
// sharing pixels may be used by two threads.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/bitmap_rows.h"
#include "platform/graphic.h"
#include "platform/palette.h"
#include "platform/pixel_view.h"

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TBitmapHandleType { bmDIB, bmDDB };

// Bits per pixel a format stores (pf15bit: 16; pfDevice: 32; pfCustom: 0).
int PixelFormatBits(TPixelFormat Format);

namespace platform_detail {
struct BitmapImage;
struct BitmapAccess;
struct BitmapObject;
}

class TBitmap : public TGraphic {
 public:
  TBitmap();
  // A bitmap of the given size and format, pixels zero.
  TBitmap(int Width, int Height, TPixelFormat Format = pf24bit);
  ~TBitmap() override;

  std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TBitmap>(); }

  // From a TBitmap: shares its pixels and takes its settings. From null:
  // becomes empty. Anything else is asked to AssignTo this bitmap.
  void Assign(TPersistent* Source) override;

  int GetWidth() override;
  int GetHeight() override;
  // Keep the pixels that still fit; new pixels are zero (black or index 0).
  void SetWidth(int Value) override;
  void SetHeight(int Value) override;
  void SetSize(int NewWidth, int NewHeight);
  bool GetEmpty() override;

  TPixelFormat PixelFormat() const;
  // Converts the pixels in place. Towards 8 bits or fewer, colours map to
  // the nearest entry of the colour table (kept when it exists, else the
  // default table of DefaultColorTable).
  void SetPixelFormat(TPixelFormat Value);
  int BitsPerPixel() const;

  TBitmapHandleType HandleType() const;
  // bmDDB turns a bitmap into the display's format (monochrome bitmaps stay
  // 1-bit); bmDIB turns a pfDevice bitmap into pf32bit.
  void SetHandleType(TBitmapHandleType Value);
  // A monochrome bitmap is 1 bit deep and device-dependent; blits between it
  // and colour bitmaps use the text and background colours.
  bool Monochrome() const;
  void SetMonochrome(bool Value);

  // The palette made from the colour table (owned by the bitmap, valid until
  // the colours change), or null when there are no colours.
  HPALETTE GetPalette() override;
  // Takes the colours of Value as the colour table (the caller keeps its
  // handle). Null removes the colours.
  void SetPalette(HPALETTE Value) override;
  // Hands the bitmap's palette handle to the caller, who then owns it.
  HPALETTE ReleasePalette();
  const std::vector<TPaletteEntry>& ColorTable() const;
  void SetColorTable(const std::vector<TPaletteEntry>& Colors);

  // Row Row of the pixels (0 = top). Raises EInvalidGraphic
  // "Scan line index out of range" outside 0..Height-1.
  void* ScanLine(int Row);
  const void* ScanLine(int Row) const;
  ptrdiff_t RowBytes() const;
  BitmapRows Rows();
  ConstBitmapRows Rows() const;

  // One pixel as a colour (indexed formats through the colour table) and
  // back. Outside the bitmap: Pixel answers 0, SetPixel does nothing.
  TColor Pixel(int X, int Y) const;
  void SetPixel(int X, int Y, TColor Color);

  // The drawing surface on this bitmap (owned by the bitmap).
  TCanvas* Canvas();

  // When Transparent, Draw leaves out the pixels of TransparentColor: the
  // bottom-left pixel's colour while TransparentMode is automatic.
  TColor TransparentColor() const;
  void SetTransparentColor(TColor Color);

  void Draw(TCanvas* ACanvas, const TRect& Rect) override;
  // CF_BITMAP: Data is a bitmap handle whose picture is copied, with the
  // colours of APalette when given. Other formats are refused.
  void LoadFromClipboardFormat(TClipboardFormat AFormat, THandle AData,
                               HPALETTE APalette) override;
  // CF_BITMAP with a new bitmap handle and a new palette handle (or null),
  // both for the caller (normally the clipboard) to own.
  void SaveToClipboardFormat(TClipboardFormat& AFormat, THandle& AData,
                             HPALETTE& APalette) override;
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  // The same BMP with its rows top-down (a negative height), as they lie in
  // memory: written in one piece, and read back without turning rows over.
  void SaveTopDownToStream(TStream* Stream) const;

  // Kept for code written against the platform; they have nothing to free.
  void Dormant() {}
  void FreeImage() {}

  // The pixels as a view, valid until the bitmap changes: 24-bit bitmaps as
  // Bgr24, 32-bit and display bitmaps as Bgrx32, 8-bit ones as Indexed8
  // (without a palette). Other formats give an empty view.
  TPixelView View() const;
  // The same for writing into the pixels in place (unshared first).
  TMutablePixelView MutableView();

  // True when this bitmap and Other share their pixels.
  bool SharesPixelsWith(const TBitmap& Other) const;

  // The bitmap handle for device contexts (owned by the bitmap; drawing
  // through it draws on this bitmap).
  HBITMAP Handle();
  // Takes Value: a handle that owns its picture is adopted (this bitmap
  // then owns it); a handle of another TBitmap is borrowed: its pixels are
  // shared and ReleaseHandle gives it back untouched.
  void SetHandle(HBITMAP Value);
  // Hands the handle to the caller, who then owns it and must delete it;
  // the bitmap keeps its pixels.
  HBITMAP ReleaseHandle();
  // A new monochrome mask (1 where the pixel is TransparentColor), owned by
  // the bitmap until released; null for an empty bitmap.
  HBITMAP MaskHandle();
  HBITMAP ReleaseMaskHandle();

 private:
  friend class TCanvas;
  friend struct platform_detail::BitmapAccess;
  platform_detail::BitmapImage& Mutable();  // unshares first
  const platform_detail::BitmapImage& Image() const { return *image_; }
  void Replace(std::shared_ptr<platform_detail::BitmapImage> image);
  void DropPaletteHandle();

  std::shared_ptr<platform_detail::BitmapImage> image_;
  HPALETTE palette_handle_ = nullptr;
  std::unique_ptr<TCanvas> canvas_;
  TColor transparent_color_ = clNone;  // clNone: automatic
  HBITMAP handle_ = nullptr;       // owned
  HBITMAP borrowed_ = nullptr;     // not owned
  HBITMAP mask_handle_ = nullptr;  // owned
};

// The colour table a bitmap of Bits (1, 4 or 8) gets when it has none:
// black and white; the 16 basic colours; the halftone palette.
const std::vector<TPaletteEntry>& DefaultColorTable(int Bits);

namespace platform_detail {
struct BitmapImage {
  int width = 0;
  int height = 0;
  TPixelFormat format = pfDevice;
  TBitmapHandleType handle_type = bmDDB;
  bool monochrome = false;
  std::vector<TPaletteEntry> colors;
  std::vector<uint8_t> bits;  // rows top to bottom, padded to 4 bytes
  // Owned elsewhere and shared read-only (a decoded video frame): a bitmap
  // copies it before any change, however many others hold it.
  bool frozen = false;

  int Bits() const { return PixelFormatBits(format); }
  // Pixel layout for the codec of pixel_codec.h: 15 for 5-5-5, else Bits().
  int Layout() const { return format == pf15bit ? 15 : Bits(); }
  ptrdiff_t Stride() const { return PaddedRowBytes(width, Bits()); }
  // Reallocates zeroed pixels for the current size and format; raises
  // EOutOfResources when the size cannot be had.
  void Allocate();
};

// Pixel access for the rest of the platform layer.
struct BitmapAccess {
  static BitmapImage& Mutable(TBitmap& Bitmap) { return Bitmap.Mutable(); }
  static const BitmapImage& Image(const TBitmap& Bitmap) { return Bitmap.Image(); }
  // Bitmap takes Image as its picture without copying; Image must be frozen
  // (the bitmap then copies it before writing).
  static void Share(TBitmap& Bitmap, std::shared_ptr<const BitmapImage> Image);
  // Called when a handle dies, so that no bitmap keeps pointing at it.
  static void ForgetHandle(TBitmap& Bitmap, HBITMAP Handle);
};

// Reads a BMP file from the stream's position into Image; raises
// EInvalidGraphic "Bitmap image is not valid" (or EReadError) on bad data.
void ReadBmp(TStream* Stream, BitmapImage& Image);
// Writes Image as a BMP file: bottom-up, as most writers do, or top-down.
void WriteBmp(TStream* Stream, const BitmapImage& Image, bool TopDown = false);
// Converts Image's pixels to Format in place.
void ConvertPixelFormat(BitmapImage& Image, TPixelFormat Format);
// Reads pixel X of a row of Image's format as a colour.
TColor ReadPixel(const BitmapImage& Image, const uint8_t* Row, int X);
}  // namespace platform_detail
