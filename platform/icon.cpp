// .ico files:
//   directory: u16 reserved (0), u16 type (1 icon, 2 cursor), u16 count
//   count entries of 16 bytes: u8 width (0 = 256), u8 height (0 = 256),
//     u8 colours, u8 reserved, u16 planes (cursors: hot spot x), u16 bits
//     (cursors: hot spot y), u32 bytes of the image, u32 offset of the image
//   each image: a BMP info header whose height counts both bitmaps, the
//     colour table, the colour (XOR) rows, then the 1-bit AND mask rows,
//     all bottom-up and padded to 4 bytes; or a PNG file (refused here).
#include "platform/icon.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/canvas.h"
#include "platform/device_context.h"
#include "platform/exceptions.h"
#include "platform/little_endian.h"
#include "platform/pixel_codec.h"
#include "platform/raster.h"
#include "platform/stream.h"

using namespace platform_detail;

namespace platform_detail {
// Holds copies of a TIcon's colour image and mask, taken when Handle() registers it; the TIcon
// deletes it through DropHandle whenever its images change or it is destroyed.
struct IconObject : GdiObject {
  std::unique_ptr<TBitmap> color;
  std::unique_ptr<TBitmap> mask;
};
}  // namespace platform_detail

namespace {

using little_endian::AppendU16;
using little_endian::AppendU32;
using little_endian::GetU16;
using little_endian::GetU32;

// Every malformed-structure path raises the same EInvalidGraphic with the fixed icon message.
[[noreturn]] void Invalid() {
  throw EInvalidGraphic(platform_messages::kInvalidIcon);
}

// Null for a null handle, a deleted handle, or a live handle of another kind, since Find casts
// dynamically.
IconObject* FindIcon(HICON Icon) { return Find<IconObject>(Icon); }

// Reads one image (info header onwards) into a colour bitmap and a mask.
void ReadIconImage(const uint8_t* data, size_t size, TBitmap& color, TBitmap& mask) {
  // PNG images are recognised by their 8-byte signature and refused with their own message rather
  // than the generic one.
  if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
    throw EInvalidGraphic("PNG-compressed icons are not supported");
  }
  if (size < 40) Invalid();
  uint32_t info_size = GetU32(data);
  // The info header may be longer than 40 bytes; the data after it starts at info_size, whatever
  // that is.
  if (info_size < 40 || info_size > size) Invalid();
  int32_t width = int32_t(GetU32(data + 4));
  int32_t double_height = int32_t(GetU32(data + 8));
  int bits = GetU16(data + 14);
  uint32_t compression = GetU32(data + 16);
  uint32_t colors_used = GetU32(data + 32);
  // The stored height counts colour rows plus mask rows, so it must be even; a 32 x 32 icon stores
  // 64, giving height 32.
  if (width <= 0 || width > 1024 || double_height <= 0 || double_height > 2048 ||
      double_height % 2 != 0) {
    Invalid();
  }
  int height = double_height / 2;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) Invalid();
  // Palette entries: for 8 bits or fewer, the header's count capped at 256, or 1 << bits when the
  // count is 0 (4 bits gives 16 entries, 64 bytes); none above 8 bits.
  size_t table_entries = bits <= 8 ? (colors_used != 0 ? std::min<size_t>(colors_used, 256)
                                                       : size_t(1) << bits)
                                   : 0;
  // Compression 3 puts three 4-byte channel masks between the header and the colour table.
  size_t masks = compression == 3 ? 12 : 0;
  // For a 32 x 32, 4-bit image with a 40-byte header: colour rows start at 40 + 64 = 104 and take
  // 16 x 32 = 512 bytes, and the mask starts at 616 and needs 4 x 32 = 128 more, so size must be
  // at least 744.
  size_t color_offset = info_size + masks + 4 * table_entries;
  size_t color_bytes = size_t(PaddedRowBytes(width, bits)) * size_t(height);
  size_t mask_offset = color_offset + color_bytes;
  size_t mask_stride = size_t(PaddedRowBytes(width, 1));
  // The second test subtracts from size only after mask_offset is known to fit, so it cannot wrap.
  if (mask_offset > size || size - mask_offset < mask_stride * size_t(height)) Invalid();

  // The colour image is a BMP once given a file header and its own height.
  std::vector<uint8_t> bmp;
  bmp.reserve(14 + mask_offset);
  bmp.push_back('B');
  bmp.push_back('M');
  // File header: total size, a reserved zero, and the pixel offset, both shifted by the 14 header
  // bytes; only the bytes before the mask are copied.
  AppendU32(bmp, uint32_t(14 + mask_offset));
  AppendU32(bmp, 0);
  AppendU32(bmp, uint32_t(14 + color_offset));
  bmp.insert(bmp.end(), data, data + mask_offset);
  uint32_t half = uint32_t(height);
  // Replaces the info header's height (offset 8 past the 14-byte file header) with the single
  // height, so the BMP reader does not take the mask rows for colour rows.
  std::memcpy(&bmp[14 + 8], &half, 4);
  TMemoryStream stream;
  stream.WriteBuffer(bmp.data(), int64_t(bmp.size()));
  stream.SetPosition(0);
  // A bitmap reading failure is reported as an invalid icon.
  try {
    color.LoadFromStream(&stream);
  } catch (const EInvalidGraphic&) {
    Invalid();
  }

  // The mask, and for 32-bit images with an alpha channel, alpha below half
  // also counts as transparent (such icons often leave the mask empty).
  mask.SetSize(0, 0);
  mask.SetPixelFormat(pf1bit);
  mask.SetMonochrome(true);
  mask.SetSize(width, height);
  // Mask rows are stored bottom-up; row y of the mask image comes from stored row height - 1 - y,
  // one padded stride per row.
  BitmapImage& mask_image = BitmapAccess::Mutable(mask);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = data + mask_offset + size_t(height - 1 - y) * mask_stride;
    std::memcpy(mask_image.bits.data() + y * mask_image.Stride(), row, mask_stride);
  }
  // A 32-bit image counts as having alpha only if some pixel's fourth byte is nonzero; an all-zero
  // channel is ignored, because otherwise every pixel would fall below 128 and the whole icon
  // would become transparent.
  if (bits == 32) {
    const BitmapImage& image = BitmapAccess::Image(color);
    bool has_alpha = false;
    for (int y = 0; y < height && !has_alpha; ++y)
      for (int x = 0; x < width && !has_alpha; ++x)
        has_alpha = image.bits[size_t(y * image.Stride() + 4 * x + 3)] != 0;
    if (has_alpha) {
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          if (image.bits[size_t(y * image.Stride() + 4 * x + 3)] < 128) {
            // Sets the pixel's mask bit to 1 (transparent) over whatever the stored mask says;
            // alpha 127 is transparent, 128 is not.
            WriteIndex(mask_image.bits.data() + y * mask_image.Stride(), x, 1, 1);
          }
    }
  }
}

}  // namespace

// Answers false for a handle that is not a live icon, a null Info, or an icon without colour.
bool GetIconInfo(HICON Icon, TIconInfo* Info) {
  IconObject* icon = FindIcon(Icon);
  if (icon == nullptr || Info == nullptr || !icon->color) return false;
  auto color = std::make_unique<TBitmap>();
  color->Assign(icon->color.get());
  auto mask = std::make_unique<TBitmap>();
  mask->Assign(icon->mask.get());
  // The hot spot is the image centre, for example (16, 16) for a 32 x 32 icon.
  Info->fIcon = true;
  Info->xHotspot = uint32_t(icon->color->Width() / 2);
  Info->yHotspot = uint32_t(icon->color->Height() / 2);
  // The released handles own their own bitmap copies, so the caller owns both and frees them with
  // DeleteObject.
  Info->hbmColor = color->ReleaseHandle();
  Info->hbmMask = mask->ReleaseHandle();
  return true;
}

// The kind check comes first so that a bitmap or context handle passed here is not deleted.
bool DestroyIcon(HICON Icon) { return FindIcon(Icon) != nullptr && DeleteObject(Icon); }

TIcon::TIcon() = default;
TIcon::~TIcon() { DropHandle(); }

// Frees the registered handle, if any; Handle() registers a fresh one the next time it is asked.
void TIcon::DropHandle() {
  if (handle_ != nullptr) {
    DeleteObject(handle_);
    handle_ = nullptr;
  }
}

void TIcon::Assign(TPersistent* Source) {
  if (auto* icon = dynamic_cast<TIcon*>(Source)) {
    if (icon == this) return;
    // A source with images is copied through SetImages, which also rebuilds the mask; an empty
    // source empties this icon.
    if (icon->color_) {
      SetImages(*icon->color_, *icon->mask_);
    } else {
      DropHandle();
      color_.reset();
      mask_.reset();
      Changed(this);
    }
    return;
  }
  // Null empties the icon; any other source goes to the base class.
  if (Source == nullptr) {
    DropHandle();
    color_.reset();
    mask_.reset();
    Changed(this);
    return;
  }
  TGraphic::Assign(Source);
}

void TIcon::AssignTo(TPersistent* Dest) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(Dest)) {
    // The picture is icon-sized at 24 bits; an empty icon gives a 0 x 0 bitmap, and transparent
    // pixels keep whatever the new bitmap started with.
    TBitmap picture(GetWidth(), GetHeight(), pf24bit);
    if (color_) Draw(picture.Canvas(), Rect(0, 0, GetWidth(), GetHeight()));
    bitmap->Assign(&picture);
    return;
  }
  TGraphic::AssignTo(Dest);
}

int TIcon::GetWidth() { return color_ ? color_->Width() : 0; }
int TIcon::GetHeight() { return color_ ? color_->Height() : 0; }
bool TIcon::GetEmpty() { return !color_; }

void TIcon::SetWidth(int) {
  throw EInvalidGraphicOperation(platform_messages::kCannotChangeIconSize);
}
void TIcon::SetHeight(int) {
  throw EInvalidGraphicOperation(platform_messages::kCannotChangeIconSize);
}

void TIcon::SetImages(const TBitmap& Color, const TBitmap& Mask) {
  // Both copies are built before DropHandle, so a throw while copying leaves the icon as it was.
  auto color = std::make_unique<TBitmap>();
  color->Assign(const_cast<TBitmap*>(&Color));
  // The mask takes the colour image's size, and any Mask pixel that is not black becomes a set
  // (white) bit.
  auto mask = std::make_unique<TBitmap>(Color.Rows().width, Color.Rows().height, pf1bit);
  mask->SetMonochrome(true);
  for (int y = 0; y < mask->Height(); ++y)
    for (int x = 0; x < mask->Width(); ++x)
      if (Mask.Pixel(x, y) != clBlack) mask->SetPixel(x, y, clWhite);
  DropHandle();
  color_ = std::move(color);
  mask_ = std::move(mask);
  Changed(this);
}

HICON TIcon::Handle() {
  if (!color_) return nullptr;
  // Registers lazily: FindIcon fails both when no handle was made and when it was deleted
  // elsewhere, for example by DestroyIcon, and a new one is then built from copies.
  if (FindIcon(handle_) == nullptr) {
    auto object = std::make_unique<IconObject>();
    object->color = std::make_unique<TBitmap>();
    object->color->Assign(color_.get());
    object->mask = std::make_unique<TBitmap>();
    object->mask->Assign(mask_.get());
    handle_ = Register<HICON>(std::move(object));
  }
  return handle_;
}

void TIcon::Draw(TCanvas* ACanvas, const TRect& Rect) {
  // Nothing is drawn for an empty icon, a canvas without a bitmap, or an empty or inverted
  // rectangle.
  if (!color_ || ACanvas == nullptr || ACanvas->Bitmap() == nullptr) return;
  int w = Rect.Width(), h = Rect.Height();
  if (w <= 0 || h <= 0) return;
  // Stretch colour and mask to the target size, then copy where the mask
  // is clear.
  BlitColors colors;
  // Colour and mask are both stretched with the same copy operation to w x h first, so the two
  // line up pixel for pixel at the target size.
  BitmapImage color;
  color.format = pf24bit;
  color.width = w;
  color.height = h;
  color.Allocate();
  Blit(color, ::Rect(0, 0, w, h), &BitmapAccess::Image(*color_),
       ::Rect(0, 0, GetWidth(), GetHeight()), 0x00CC0020, colors, kStretchColorOnColor);
  BitmapImage mask;
  mask.format = pf1bit;
  mask.monochrome = true;
  mask.width = w;
  mask.height = h;
  mask.Allocate();
  Blit(mask, ::Rect(0, 0, w, h), &BitmapAccess::Image(*mask_),
       ::Rect(0, 0, GetWidth(), GetHeight()), 0x00CC0020, colors, kStretchColorOnColor);
  MaskedBlit(BitmapAccess::Mutable(*ACanvas->Bitmap()), Rect, &color, Point(0, 0), mask,
             Point(0, 0), 0x00AA0029, 0x00CC0020, colors);
  // Marks the canvas changed so its listeners see the painted area.
  ACanvas->Changed();
}

void TIcon::LoadFromStream(TStream* Stream) {
  int64_t start = Stream->Position();
  int64_t available = Stream->Size() - start;
  if (available < 6) Invalid();
  // Icons are small; a file claims at most 64 KiB entries of 16 bytes.
  std::vector<uint8_t> bytes(size_t(std::min<int64_t>(available, int64_t(64) << 20)));
  Stream->ReadBuffer(bytes.data(), int64_t(bytes.size()));
  uint16_t type = GetU16(&bytes[2]);
  uint16_t count = GetU16(&bytes[4]);
  // The directory must have reserved 0, type 1 or 2, and at least one entry, and the entries must
  // fit in what was read.
  if (GetU16(&bytes[0]) != 0 || (type != 1 && type != 2) || count == 0) Invalid();
  if (6 + size_t(count) * 16 > bytes.size()) Invalid();

  int best = -1;
  int64_t best_area = -1;
  int best_bits = -1;
  // Picks the largest area, a byte of 0 meaning 256, with ties going to the higher bit count;
  // cursors keep a hot spot in that field, so they are read as 0. For example, 16 x 16 at 32 bits
  // loses to 32 x 32 at 4 bits, 256 against 1024.
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = &bytes[6 + size_t(i) * 16];
    int w = e[0] == 0 ? 256 : e[0], h = e[1] == 0 ? 256 : e[1];
    int bits = type == 1 ? GetU16(e + 6) : 0;
    int64_t area = int64_t(w) * h;
    if (area > best_area || (area == best_area && bits > best_bits)) {
      best = i;
      best_area = area;
      best_bits = bits;
    }
  }
  const uint8_t* entry = &bytes[6 + size_t(best) * 16];
  uint32_t image_size = GetU32(entry + 8);
  uint32_t offset = GetU32(entry + 12);
  // The bounds are checked by subtraction so that offset + image_size cannot wrap.
  if (offset > bytes.size() || image_size > bytes.size() - offset) Invalid();
  auto color = std::make_unique<TBitmap>();
  auto mask = std::make_unique<TBitmap>();
  ReadIconImage(&bytes[offset], image_size, *color, *mask);
  // Leaves the stream just after the chosen image, measured from where reading began.
  Stream->SetPosition(start + offset + image_size);
  // The images are replaced only after the chosen image has parsed, so a bad file leaves the
  // icon's pictures unchanged.
  DropHandle();
  color_ = std::move(color);
  mask_ = std::move(mask);
  Changed(this);
}

void TIcon::SaveToStream(TStream* Stream) {
  // An empty icon writes nothing.
  if (!color_) return;
  TMemoryStream bmp;
  // The colour image is saved as a BMP and its file header dropped; the info header starts at byte
  // 14, and the pixel offset is read from byte 10.
  color_->SaveToStream(&bmp);
  const uint8_t* file = bmp.Memory();
  uint32_t info_at = 14;
  uint32_t pixel_offset = GetU32(file + 10);
  int w = GetWidth(), h = GetHeight();
  size_t mask_stride = size_t(PaddedRowBytes(w, 1));
  std::vector<uint8_t> image(file + info_at, file + bmp.Size());
  // Icon images record the doubled height and, at offset 20, the byte count of the colour rows
  // plus the mask rows.
  uint32_t double_height = uint32_t(2 * h);
  std::memcpy(&image[8], &double_height, 4);
  uint32_t image_bytes = uint32_t(bmp.Size() - pixel_offset + mask_stride * size_t(h));
  std::memcpy(&image[20], &image_bytes, 4);
  const BitmapImage& mask = BitmapAccess::Image(*mask_);
  // Mask rows are written bottom-up, last row first, each one padded stride long (4 bytes for
  // width 32).
  for (int y = h - 1; y >= 0; --y) {
    const uint8_t* row = mask.bits.data() + y * mask.Stride();
    image.insert(image.end(), row, row + mask_stride);
  }
  // A single-entry directory is 6 bytes plus one 16-byte entry, so the image always starts at
  // offset 22.
  std::vector<uint8_t> head;
  AppendU16(head, 0);
  AppendU16(head, 1);
  AppendU16(head, 1);
  // A width or height of 256 or more is stored as 0; the colour count is 1 << bits for 4 bits or
  // fewer (16 for 4-bit) and 0 otherwise.
  head.push_back(uint8_t(w >= 256 ? 0 : w));
  head.push_back(uint8_t(h >= 256 ? 0 : h));
  head.push_back(uint8_t(color_->BitsPerPixel() <= 4 ? 1 << color_->BitsPerPixel() : 0));
  head.push_back(0);
  AppendU16(head, 1);
  AppendU16(head, uint32_t(color_->BitsPerPixel()));
  AppendU32(head, uint32_t(image.size()));
  AppendU32(head, 22);
  Stream->WriteBuffer(head.data(), int64_t(head.size()));
  Stream->WriteBuffer(image.data(), int64_t(image.size()));
}
