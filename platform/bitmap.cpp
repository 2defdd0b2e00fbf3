/*
 * Implements a bitmap whose pixels live in a shared BitmapImage. Assigning, borrowing a handle or
 * sharing a frozen image copies only the pointer, and Mutable clones the image before a write when
 * it is shared or frozen. Replace installs a new image, drops the palette and mask handles built
 * from the old one, and fires Changed. Handles are registered BitmapObjects that point back at a
 * bitmap: ReleaseHandle moves the image into a TBitmap that the object owns, and SetHandle either
 * takes such an image over or borrows one still held by another bitmap.
 */
#include "platform/bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/canvas.h"
#include "platform/clipboard.h"
#include "platform/device_context.h"
#include "platform/exceptions.h"
#include "platform/pixel_codec.h"
#include "platform/stream.h"

using platform_detail::BitmapImage;

// pf15bit is stored in 16 bits like pf16bit, and pfDevice in 32 bits; any other format answers 0.
int PixelFormatBits(TPixelFormat Format) {
  switch (Format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    case pf32bit:
    case pfDevice: return 32;
    default: return 0;
  }
}

// mono and basic16 are function statics, so references to them stay valid; every Bits value other
// than 1 and 4 gets HalftoneColors().
const std::vector<TPaletteEntry>& DefaultColorTable(int Bits) {
  static const std::vector<TPaletteEntry> mono = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  static const std::vector<TPaletteEntry> basic16 = {
      {0, 0, 0, 0},       {128, 0, 0, 0},   {0, 128, 0, 0},   {128, 128, 0, 0},
      {0, 0, 128, 0},     {128, 0, 128, 0}, {0, 128, 128, 0}, {192, 192, 192, 0},
      {128, 128, 128, 0}, {255, 0, 0, 0},   {0, 255, 0, 0},   {255, 255, 0, 0},
      {0, 0, 255, 0},     {255, 0, 255, 0}, {0, 255, 255, 0}, {255, 255, 255, 0}};
  if (Bits == 1) return mono;
  if (Bits == 4) return basic16;
  return HalftoneColors();
}

namespace platform_detail {
void BitmapImage::Allocate() {
  // Sizes beyond 32767 x 32767 or 1 GiB of pixels are refused before
  // allocating: such bitmaps come only from damaged data.
  ptrdiff_t stride = Stride();
  // The size product is taken in double, so it cannot overflow before it is checked against the 1
  // << 30 byte limit.
  if (width < 0 || height < 0 || width > 0x7FFF * 4 || height > 0x7FFF * 4 ||
      double(stride) * height > double(1u << 30)) {
    throw EOutOfResources(platform_messages::kOutOfResources);
  }
  try {
    bits.assign(size_t(stride) * size_t(height), 0);
  } catch (const std::bad_alloc&) {
    throw EOutOfResources(platform_messages::kOutOfResources);
  }
}
}  // namespace platform_detail

TBitmap::TBitmap() : image_(std::make_shared<BitmapImage>()) {}

TBitmap::TBitmap(int Width, int Height, TPixelFormat Format) : TBitmap() {
  image_->format = Format;
  image_->handle_type = Format == pfDevice ? bmDDB : bmDIB;
  // Indexed formats get a default table: 1 bit gets black and white, 4 bits the 16 basic colours,
  // and 8 bits the halftone table.
  if (Format != pfDevice && PixelFormatBits(Format) <= 8) {
    image_->colors = DefaultColorTable(PixelFormatBits(Format));
  }
  image_->width = std::max(Width, 0);
  image_->height = std::max(Height, 0);
  image_->Allocate();
}

TBitmap::~TBitmap() {
  DropPaletteHandle();
  if (mask_handle_ != nullptr) DeleteObject(mask_handle_);
  // The back pointer is cleared before DeleteObject, so a BitmapObject destructor that runs finds
  // no bitmap to call ForgetHandle on.
  if (auto* object = platform_detail::FindBitmap(handle_)) {
    object->bitmap = nullptr;
    DeleteObject(handle_);
  }
}

void TBitmap::DropPaletteHandle() {
  if (palette_handle_ != nullptr) {
    DeleteObject(palette_handle_);
    palette_handle_ = nullptr;
  }
}

BitmapImage& TBitmap::Mutable() {
  // This is copy-on-write: a shared or frozen image is cloned and the clone unfrozen, so writes
  // never reach other holders or a frozen image. Mutable itself fires no Changed event.
  if (image_.use_count() > 1 || image_->frozen) {
    image_ = std::make_shared<BitmapImage>(*image_);
    image_->frozen = false;
  }
  return *image_;
}

void TBitmap::Replace(std::shared_ptr<BitmapImage> image) {
  // The palette and mask handles were built from the old image, so they go with it; the bitmap
  // handle stays and keeps pointing at this bitmap.
  DropPaletteHandle();
  if (mask_handle_ != nullptr) {
    DeleteObject(mask_handle_);
    mask_handle_ = nullptr;
  }
  image_ = std::move(image);
  Changed(this);
}

namespace {

template <class View, class Image>
View ViewOfImage(Image& image) {
  View view;
  switch (image.format) {
    case pf24bit: view.layout = TPixelLayout::Bgr24; break;
    case pf32bit:
    case pfDevice: view.layout = TPixelLayout::Bgrx32; break;
    case pf8bit: view.layout = TPixelLayout::Indexed8; break;
    // Formats other than 24 bit, 32 bit, device and 8 bit get an empty view; monochrome or
    // pixelless images get a layout but no size or pixels.
    default: return view;
  }
  if (image.monochrome || image.bits.empty()) return view;
  view.width = image.width;
  view.height = image.height;
  view.stride = image.Stride();
  view.pixels = image.bits.data();
  return view;
}

}  // namespace

TPixelView TBitmap::View() const { return ViewOfImage<TPixelView>(Image()); }

TMutablePixelView TBitmap::MutableView() {
  // Checking for pixels first avoids cloning a shared image only to return an empty view.
  if (!image_ || image_->bits.empty()) return TMutablePixelView{};
  return ViewOfImage<TMutablePixelView>(Mutable());
}

// This holds only while both point at one image; the first write through Mutable on either side
// splits them.
bool TBitmap::SharesPixelsWith(const TBitmap& Other) const { return image_ == Other.image_; }

void TBitmap::Assign(TPersistent* Source) {
  if (Source == nullptr) {
    Replace(std::make_shared<BitmapImage>());
    return;
  }
  if (auto* source = dynamic_cast<TBitmap*>(Source)) {
    if (source == this) return;
    transparent_color_ = source->transparent_color_;
    SetTransparent(source->GetTransparent());
    // Only the image pointer is shared; handles stay with the source, and the first write on
    // either side clones.
    Replace(source->image_);
    return;
  }
  TGraphic::Assign(Source);
}

int TBitmap::GetWidth() { return image_->width; }
int TBitmap::GetHeight() { return image_->height; }
bool TBitmap::GetEmpty() { return image_->width == 0 || image_->height == 0; }

void TBitmap::SetSize(int NewWidth, int NewHeight) {
  NewWidth = std::max(NewWidth, 0);
  NewHeight = std::max(NewHeight, 0);
  if (NewWidth == image_->width && NewHeight == image_->height) return;
  auto resized = std::make_shared<BitmapImage>();
  resized->format = image_->format;
  resized->handle_type = image_->handle_type;
  resized->monochrome = image_->monochrome;
  resized->colors = image_->colors;
  resized->width = NewWidth;
  resized->height = NewHeight;
  resized->Allocate();
  // Keep the pixels that still fit: whole bytes of each row, then the bits
  // of a last partial byte for formats below 8 bits.
  int rows = std::min(NewHeight, image_->height);
  int columns = std::min(NewWidth, image_->width);
  // Example: pf1bit cut to 10 columns gives 10 bits, so 1 whole byte plus the top 2 bits of the
  // next byte (mask 0xC0); pf24bit at 10 columns gives 30 whole bytes.
  int64_t bit_count = int64_t(columns) * resized->Bits();
  size_t whole = size_t(bit_count / 8);
  int rest = int(bit_count % 8);
  // A side of 0 leaves nothing to keep (and no pixel memory to copy from).
  for (int y = 0; columns > 0 && y < rows; ++y) {
    const uint8_t* from = image_->bits.data() + y * image_->Stride();
    uint8_t* to = resized->bits.data() + y * resized->Stride();
    if (whole != 0) std::memcpy(to, from, whole);  // rows of width 0 have no storage
    if (rest != 0) to[whole] = uint8_t(from[whole] & (0xFF << (8 - rest)));
  }
  Replace(std::move(resized));
}

void TBitmap::SetWidth(int Value) { SetSize(Value, image_->height); }
void TBitmap::SetHeight(int Value) { SetSize(image_->width, Value); }

TPixelFormat TBitmap::PixelFormat() const { return image_->format; }
int TBitmap::BitsPerPixel() const { return image_->Bits(); }

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (Value == pfCustom) throw EInvalidGraphic("Invalid pixel format");
  if (Value == image_->format) return;
  auto converted = std::make_shared<BitmapImage>(*image_);
  platform_detail::ConvertPixelFormat(*converted, Value);
  Replace(std::move(converted));
}

TBitmapHandleType TBitmap::HandleType() const { return image_->handle_type; }

void TBitmap::SetHandleType(TBitmapHandleType Value) {
  if (Value == image_->handle_type) return;
  if (Value == bmDIB) {
    if (image_->format == pfDevice) {
      SetPixelFormat(pf32bit);
    } else {
      Mutable().handle_type = bmDIB;
      Mutable().monochrome = false;
    }
    return;
  }
  // A 1 bit image becomes a monochrome device bitmap without any pixel conversion; other formats
  // convert to pfDevice.
  if (image_->format == pf1bit) {
    BitmapImage& image = Mutable();
    image.handle_type = bmDDB;
    image.monochrome = true;
    Changed(this);
  } else {
    SetPixelFormat(pfDevice);
  }
}

bool TBitmap::Monochrome() const { return image_->monochrome; }

void TBitmap::SetMonochrome(bool Value) {
  if (Value == image_->monochrome) return;
  if (Value) {
    auto converted = std::make_shared<BitmapImage>(*image_);
    converted->colors = DefaultColorTable(1);
    if (converted->format != pf1bit) {
      // Keep the colour lookup of the old format, then fix the table.
      auto table = DefaultColorTable(1);
      converted->colors = image_->colors;
      platform_detail::ConvertPixelFormat(*converted, pf1bit);
      converted->colors = table;
    }
    converted->handle_type = bmDDB;
    converted->monochrome = true;
    Replace(std::move(converted));
  } else {
    SetPixelFormat(pfDevice);
  }
}

HPALETTE TBitmap::GetPalette() {
  // The palette is created on first request and cached until Replace or SetColorTable drops it; an
  // empty table yields no palette.
  if (palette_handle_ == nullptr && !image_->colors.empty()) {
    palette_handle_ = CreatePaletteFromEntries(image_->colors);
  }
  return palette_handle_;
}

void TBitmap::SetPalette(HPALETTE Value) {
  if (Value != nullptr && Value == palette_handle_) return;
  SetColorTable(PaletteEntries(Value));
  SetPaletteModified(true);
}

HPALETTE TBitmap::ReleasePalette() {
  // Clearing the cached handle hands it to the caller, so neither the destructor nor a later drop
  // deletes it, and the next GetPalette creates a new one.
  HPALETTE handle = GetPalette();
  palette_handle_ = nullptr;
  return handle;
}

const std::vector<TPaletteEntry>& TBitmap::ColorTable() const { return image_->colors; }

void TBitmap::SetColorTable(const std::vector<TPaletteEntry>& Colors) {
  std::vector<TPaletteEntry> colors(
      Colors.begin(), Colors.begin() + std::min<size_t>(Colors.size(), kMaxPaletteEntries));
  DropPaletteHandle();
  Mutable().colors = std::move(colors);
  Changed(this);
}

void* TBitmap::ScanLine(int Row) {
  // The range check comes before Mutable, so a bad row throws without cloning; the pointer
  // returned addresses this bitmap's own copy.
  if (Row < 0 || Row >= image_->height) throw EInvalidGraphic("Scan line index out of range");
  BitmapImage& image = Mutable();
  return image.bits.data() + Row * image.Stride();
}

const void* TBitmap::ScanLine(int Row) const {
  if (Row < 0 || Row >= image_->height) throw EInvalidGraphic("Scan line index out of range");
  return image_->bits.data() + Row * image_->Stride();
}

ptrdiff_t TBitmap::RowBytes() const { return image_->Stride(); }

BitmapRows TBitmap::Rows() {
  BitmapImage& image = Mutable();
  return {image.bits.data(), image.Stride(), image.width, image.height, image.Bits()};
}

ConstBitmapRows TBitmap::Rows() const {
  const BitmapImage& image = *image_;
  return {image.bits.data(), image.Stride(), image.width, image.height, image.Bits()};
}

TColor TBitmap::Pixel(int X, int Y) const {
  const BitmapImage& image = *image_;
  if (X < 0 || Y < 0 || X >= image.width || Y >= image.height) return 0;
  return platform_detail::ReadPixel(image, image.bits.data() + Y * image.Stride(), X);
}

void TBitmap::SetPixel(int X, int Y, TColor Color) {
  if (X < 0 || Y < 0 || X >= image_->width || Y >= image_->height) return;
  BitmapImage& image = Mutable();
  uint8_t* row = image.bits.data() + Y * image.Stride();
  int layout = image.Layout();
  if (layout <= 8) {
    // Indexed layouts store the index of the nearest table entry, with the default table standing
    // in for an empty one; the colour's top byte is dropped.
    const auto& colors = image.colors.empty() ? DefaultColorTable(layout) : image.colors;
    platform_detail::NearestColorIndex nearest(colors);
    platform_detail::WriteIndex(row, X, layout, nearest(Color & 0xFFFFFF));
  } else {
    platform_detail::WriteDirectColor(row, X, layout, Color);
  }
}

TCanvas* TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(this);
  return canvas_.get();
}

TColor TBitmap::TransparentColor() const {
  if (transparent_color_ != clNone) return transparent_color_;
  if (image_->width == 0 || image_->height == 0) return clNone;
  // Without an explicit colour, the bottom-left pixel is used; an empty bitmap has none.
  return Pixel(0, image_->height - 1);
}

void TBitmap::SetTransparentColor(TColor Color) { transparent_color_ = Color; }

void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (GetEmpty()) return;
  ACanvas->DrawBitmap(Rect, *this, ::Rect(0, 0, GetWidth(), GetHeight()),
                      GetTransparent() ? TransparentColor() : clNone);
}

void TBitmap::LoadFromClipboardFormat(TClipboardFormat AFormat, THandle AData,
                                      HPALETTE APalette) {
  // Only CF_BITMAP data whose handle is registered and bound to a bitmap can be loaded; anything
  // else throws.
  const platform_detail::BitmapObject* object =
      AFormat == CF_BITMAP ? platform_detail::FindBitmap(reinterpret_cast<HBITMAP>(AData)) : nullptr;
  TBitmap* source = object != nullptr ? object->bitmap : nullptr;
  if (source == nullptr) throw EInvalidGraphic(platform_messages::kUnsupportedClipboard);
  Assign(source);
  if (APalette != nullptr) SetPalette(APalette);
}

void TBitmap::SaveToClipboardFormat(TClipboardFormat& AFormat, THandle& AData,
                                    HPALETTE& APalette) {
  TBitmap copy;
  // The copy shares this image, and releasing its handle moves the image into a bitmap the handle
  // object owns, so the clipboard data outlives the local copy.
  copy.Assign(this);
  AFormat = CF_BITMAP;
  AData = reinterpret_cast<THandle>(copy.ReleaseHandle());
  APalette = ColorTable().empty() ? nullptr : CreatePaletteFromEntries(ColorTable());
}

void TBitmap::LoadFromStream(TStream* Stream) {
  auto loaded = std::make_shared<BitmapImage>();
  // The data is read into a fresh image first, so a read that throws leaves the current pixels
  // untouched.
  platform_detail::ReadBmp(Stream, *loaded);
  Replace(std::move(loaded));
}

void TBitmap::SaveToStream(TStream* Stream) { platform_detail::WriteBmp(Stream, *image_); }

void TBitmap::SaveTopDownToStream(TStream* Stream) const { platform_detail::WriteBmp(Stream, *image_, true); }

HBITMAP TBitmap::Handle() {
  // A live borrowed handle takes precedence; otherwise a handle object pointing back at this
  // bitmap is registered on first use, or again after the old one is gone.
  if (platform_detail::FindBitmap(borrowed_) != nullptr) return borrowed_;
  if (platform_detail::FindBitmap(handle_) == nullptr) {
    auto object = std::make_unique<platform_detail::BitmapObject>();
    object->bitmap = this;
    handle_ = platform_detail::Register<HBITMAP>(std::move(object));
  }
  return handle_;
}

void TBitmap::SetHandle(HBITMAP Value) {
  if (Value == handle_ && Value != nullptr) return;
  if (auto* mine = platform_detail::FindBitmap(handle_)) {
    mine->bitmap = nullptr;
    DeleteObject(handle_);
  }
  handle_ = nullptr;
  borrowed_ = nullptr;
  platform_detail::BitmapObject* object = platform_detail::FindBitmap(Value);
  // An unknown handle, or one whose object no longer has a bitmap, leaves this bitmap empty.
  if (object == nullptr || object->bitmap == nullptr) {
    Replace(std::make_shared<BitmapImage>());
    return;
  }
  if (object->own) {
    // The image is taken out before own is reset, so destroying the owned bitmap does not drop its
    // last reference; this bitmap then becomes the object's bitmap and owns the handle again.
    std::shared_ptr<BitmapImage> image = object->own->image_;
    object->own.reset();
    object->bitmap = this;
    handle_ = Value;
    Replace(std::move(image));
  } else {
    // A handle still held by another bitmap is only borrowed: the image is shared, and the handle
    // stays with its owner.
    borrowed_ = Value;
    Replace(object->bitmap->image_);
  }
}

HBITMAP TBitmap::ReleaseHandle() {
  if (borrowed_ != nullptr) {
    HBITMAP handle = borrowed_;
    borrowed_ = nullptr;
    return handle;
  }
  HBITMAP handle = Handle();
  platform_detail::BitmapObject* object = platform_detail::FindBitmap(handle);
  // The object gets a TBitmap of its own that shares the image, so the handle stays valid when
  // this bitmap changes or is destroyed; clearing handle_ keeps the destructor from deleting it.
  object->own = std::make_unique<TBitmap>();
  object->own->image_ = image_;
  object->bitmap = object->own.get();
  handle_ = nullptr;
  return handle;
}

HBITMAP TBitmap::MaskHandle() {
  if (platform_detail::FindBitmap(mask_handle_) != nullptr) return mask_handle_;
  if (GetEmpty()) return nullptr;
  auto mask = std::make_unique<TBitmap>(GetWidth(), GetHeight(), pf1bit);
  mask->SetMonochrome(true);
  TColor transparent = TransparentColor() & 0xFFFFFF;
  BitmapImage& bits = mask->Mutable();
  // The mask is allocated zeroed, so only pixels that match the transparent colour are set to 1.
  for (int y = 0; y < bits.height; ++y) {
    const uint8_t* row = image_->bits.data() + y * image_->Stride();
    uint8_t* out = bits.bits.data() + y * bits.Stride();
    for (int x = 0; x < bits.width; ++x) {
      if (platform_detail::ReadPixel(*image_, row, x) == transparent) {
        platform_detail::WriteIndex(out, x, 1, 1);
      }
    }
  }
  auto object = std::make_unique<platform_detail::BitmapObject>();
  object->own = std::move(mask);
  object->bitmap = object->own.get();
  mask_handle_ = platform_detail::Register<HBITMAP>(std::move(object));
  return mask_handle_;
}

HBITMAP TBitmap::ReleaseMaskHandle() {
  HBITMAP handle = MaskHandle();
  mask_handle_ = nullptr;
  return handle;
}

namespace platform_detail {
void BitmapAccess::Share(TBitmap& Bitmap, std::shared_ptr<const BitmapImage> Image) {
  // Only frozen images may be shared, because Mutable always clones a frozen image before a write,
  // so the const image is never changed through this bitmap.
  if (!Image->frozen) throw EInvalidGraphicOperation("Cannot share an image that may change");
  Bitmap.Replace(std::const_pointer_cast<BitmapImage>(std::move(Image)));
}

void BitmapAccess::ForgetHandle(TBitmap& Bitmap, HBITMAP Handle) {
  // Whichever of the three handle fields equals Handle is cleared, so the bitmap keeps no handle
  // to a destroyed object.
  if (Bitmap.handle_ == Handle) Bitmap.handle_ = nullptr;
  if (Bitmap.borrowed_ == Handle) Bitmap.borrowed_ = nullptr;
  if (Bitmap.mask_handle_ == Handle) Bitmap.mask_handle_ = nullptr;
}

BitmapObject::~BitmapObject() {
  // An object that owns its bitmap needs no notice; otherwise the bound bitmap forgets this handle
  // so it never uses a dead one.
  if (!own && bitmap != nullptr) BitmapAccess::ForgetHandle(*bitmap, static_cast<HBITMAP>(handle));
}

TColor ReadPixel(const BitmapImage& Image, const uint8_t* Row, int X) {
  int layout = Image.Layout();
  // Indexed layouts with no table are read through the same default table that SetPixel writes
  // with.
  if (layout <= 8 && Image.colors.empty()) {
    return ReadColor(Row, X, layout, DefaultColorTable(layout));
  }
  return ReadColor(Row, X, layout, Image.colors);
}
}  // namespace platform_detail
