/*
 * Holds one GIF frame: its image descriptor, local colour table, extension blocks and one colour
 * index byte per pixel, plus cached rendered bitmap, mask and palette derived from them. Reading
 * fills the descriptor and table; writing emits extensions, then descriptor and table, then
 * freshly encoded or already coded image data. Changing the frame's size through SetFrameBounds
 * discards the caches, reallocates the pixels and grows the owner image's screen to fit. Several
 * methods fall back to the owner image (global table, encode settings, depth) when the frame has
 * no table of its own.
 */
#include "gif/gif_sub_image.h"

#include <algorithm>

#include "gif/gif_extensions.h"
#include "gif/gif_header.h"
#include "gif/gif_image.h"
#include "gif/gif_messages.h"
#include "gif/gif_stream_io.h"
#include "gif/lzw_encoder.h"
#include "gif/rle_encoder.h"
#include "platform/bitmap.h"
#include "platform/gif_exception.h"
#include "platform/picture.h"

TGIFSubImage::TGIFSubImage(TGIFImage* image)
    : TGIFItem(image),
      LocalColorMap(std::make_unique<TGIFLocalColorMap>(this)),
      ExtensionBlocks(std::make_unique<TGIFExtensionList>(image)) {}

TGIFSubImage::~TGIFSubImage() {
  // Leaves the owner's frame list before anything else is cleared.
  if (OwnerImage != nullptr) OwnerImage->Frames->Detach(this);
  // Once out of the image, clearing the frame must not touch the image's screen size (which
  // can raise when other frames lie outside it): a destructor may not throw.
  OwnerImage = nullptr;
  ResetFrame();
  ExtensionBlocks.reset();
  LocalColorMap.reset();
  // The cached palette handle belongs to the frame and is deleted here.
  if (CachedFramePalette != nullptr) DeleteObject(CachedFramePalette);
  CachedFramePalette = nullptr;
}

void TGIFSubImage::Assign(TPersistent* source) {
  if (source == this) return;
  if (source == nullptr) {
    ResetFrame();
    return;
  }
  if (auto* frame = dynamic_cast<TGIFSubImage*>(source)) {
    CopyFrame(frame);
    return;
  }
  // Bitmaps are tried before general graphics so they take the bitmap import; a picture is
  // unwrapped and assigned again through its graphic.
  if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
    ImportBitmap(bitmap);
    return;
  }
  if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
    ImportGraphic(graphic);
    return;
  }
  if (auto* picture = dynamic_cast<TPicture*>(source)) {
    Assign(picture->Graphic());
    return;
  }
  TGIFItem::Assign(source);
}

TGIFFormatVersion TGIFSubImage::RequiredVersion() {
  // Extensions and the sorted flag exist only from 89a, so either one raises the version; a frame
  // with neither writes as 87a.
  if (LocalColorMap->SortedByUse || ExtensionBlocks->ItemCount() > 0) return fv89a;
  return fv87a;
}

namespace {

TGifEncodeSettings SettingsOf(const TGIFImage* image) {
  if (image == nullptr) return {};
  return {image->CompressionMethod, image->LossyLevel};
}

}  // namespace

void TGIFSubImage::WriteTo(TStream* stream) { WriteTo(stream, SettingsOf(OwnerImage)); }

void TGIFSubImage::WriteTo(TStream* stream, const TGifEncodeSettings& settings) {
  // Pixel data follows only when the block writer reports a non-empty frame.
  if (WriteBlocksBeforePixels(stream)) EncodePixels(stream, settings);
}

void TGIFSubImage::WriteCodedTo(TStream* stream, const void* image_data, int64_t size) {
  if (WriteBlocksBeforePixels(stream)) stream->WriteBuffer(image_data, size);
}

bool TGIFSubImage::WriteBlocksBeforePixels(TStream* stream) {
  ExtensionBlocks->WriteTo(stream);
  // An empty frame still writes its extensions, but no descriptor, table or image data.
  if (IsEmptyFrame()) return false;
  UpdateDescriptorFlags();
  // Ten bytes: separator, four little-endian 16-bit fields, then flags.
  uint8_t d[10];
  d[0] = Descriptor.Separator;
  gif_io::PutU16(d + 1, Descriptor.ImageLeft);
  gif_io::PutU16(d + 3, Descriptor.ImageTop);
  gif_io::PutU16(d + 5, Descriptor.ImageWidth);
  gif_io::PutU16(d + 7, Descriptor.ImageHeight);
  d[9] = Descriptor.DescriptorFlags;
  stream->WriteBuffer(d, 10);
  LocalColorMap->WriteTable(stream);
  return true;
}

void TGIFSubImage::ReadDescriptor(TStream* stream) {
  uint8_t d[10];
  gif_io::ReadExact(stream, d, 10);
  Descriptor.Separator = d[0];
  Descriptor.ImageLeft = gif_io::GetU16(d + 1);
  Descriptor.ImageTop = gif_io::GetU16(d + 3);
  Descriptor.ImageWidth = gif_io::GetU16(d + 5);
  Descriptor.ImageHeight = gif_io::GetU16(d + 7);
  Descriptor.DescriptorFlags = d[9];
  // A zero width or height is replaced by the screen size, with a warning; a frame without an
  // owner keeps the zero.
  if ((Descriptor.ImageWidth == 0 || Descriptor.ImageHeight == 0) && OwnerImage != nullptr) {
    const TGIFScreenDescriptor& screen = OwnerImage->ScreenHeader->ScreenDescriptor;
    Descriptor.ImageWidth = screen.LogicalWidth;
    Descriptor.ImageHeight = screen.LogicalHeight;
    ReportWarning(1, kMsgImageExceedsScreen);
  }
  if (Descriptor.DescriptorFlags & kFrameHasLocalTable) {
    // The low three flag bits give the table size as 2 << bits, e.g. 3 gives 16 entries.
    LocalColorMap->ReadTable(stream, 2 << (Descriptor.DescriptorFlags & 0x07));
    LocalColorMap->SortedByUse = (Descriptor.DescriptorFlags & kFrameSorted) != 0;
  }
}

void TGIFSubImage::UpdateDescriptorFlags() {
  uint8_t flags = Descriptor.DescriptorFlags & 0x58;  // interlace and reserved bits
  const TGIFColorMap& table = *LocalColorMap;
  if (table.EntryCount > 0) {
    flags |= kFrameHasLocalTable;
    if (table.SortedByUse) flags |= kFrameSorted;
    // Depth d is stored as d - 1; a table of depth 4 stores 3, which ReadDescriptor reads back as
    // 2 << 3 = 16 entries.
    flags |= static_cast<uint8_t>((table.DepthBits() - 1) & 0x07);
  }
  Descriptor.DescriptorFlags = flags;
}

// Bits for indices up to the largest one in the pixels (at least 1).
int TGIFSubImage::PixelDepthBits() const {
  // For a largest index of 5, bits grows 1, 2, 3 and stops as 1 << 3 = 8 exceeds 5; missing pixels
  // or a largest index of 0 give 1.
  uint8_t largest = 0;
  const uint8_t* p = Pixels.get();
  for (int64_t i = 0; p != nullptr && i < PixelsSize; ++i) largest = std::max(largest, p[i]);
  int bits = 1;
  while ((1 << bits) <= largest) ++bits;
  return bits;
}

int TGIFSubImage::ColorLimit() {
  // A local table limits indices to its entry count; otherwise the owner's frame depth gives 1 <<
  // depth, and 256 when neither is known.
  if (LocalColorMap->EntryCount > 0) return LocalColorMap->EntryCount;
  const int depth = OwnerImage ? OwnerImage->DepthBitsForFrames() : 0;
  return depth > 0 ? 1 << depth : 256;
}

void TGIFSubImage::EncodePixels(TStream* stream) { EncodePixels(stream, SettingsOf(OwnerImage)); }

void TGIFSubImage::EncodePixels(TStream* stream, const TGifEncodeSettings& settings) {
  int depth;
  if (LocalColorMap->EntryCount > 0)
    depth = LocalColorMap->DepthBits();
  else
    depth = OwnerImage ? OwnerImage->DepthBitsForFrames() : 0;
  // Without any colour table the indices are written as they are, at the
  // width the largest of them needs.
  if (depth == 0) depth = PixelDepthBits();
  const int colorLimit = ColorLimit();
  std::unique_ptr<TGIFEncoder> encoder;
  if (settings.Compression == cmRLE) {
    encoder = std::make_unique<TRLEEncoder>();
  } else {
    auto lzw = std::make_unique<TLZWEncoder>();
    const TGIFColorMap* table = ActiveColorMap();
    // Lossy LZW needs colours to compare, so it is turned on only with a non-empty table; the
    // transparent index, or -1 without one, is passed along.
    if (settings.LossyLevel > 0 && table->EntryCount > 0) {
      const bool transparent = HasTransparency && ControlExtension != nullptr;
      lzw->SetLossy(settings.LossyLevel, table->Entries.get(), table->EntryCount,
                    transparent ? ControlExtension->TransparentIndex() : -1);
    }
    encoder = std::move(lzw);
  }
  // A frame with a zero pixel count hands the encoder null.
  const uint8_t* pixels = PixelsSize > 0 ? Pixels.get() : nullptr;
  encoder->Encode(stream, depth, ImageWidth(), ImageHeight(), IsInterlaced(), pixels,
                  colorLimit);
}

bool TGIFSubImage::IsEmptyFrame() const {
  return !Pixels || PixelsSize == 0 || Descriptor.ImageWidth == 0 || Descriptor.ImageHeight == 0;
}

TGIFColorMap* TGIFSubImage::ActiveColorMap() const {
  if (LocalColorMap->EntryCount > 0) return LocalColorMap.get();
  if (OwnerImage != nullptr) {
    TGIFColorMap* global = OwnerImage->ScreenHeader->GlobalColorMap.get();
    if (global->EntryCount > 0) return global;
  }
  // With neither table filled the empty local map is answered, so callers never get null and must
  // check EntryCount.
  return LocalColorMap.get();
}

void TGIFSubImage::SetInterlaced(bool on) {
  if (on)
    Descriptor.DescriptorFlags |= kFrameInterlaced;
  else
    Descriptor.DescriptorFlags &= static_cast<uint8_t>(~kFrameInterlaced);
}

void TGIFSubImage::ResetFrame() {
  if (ExtensionBlocks) ExtensionBlocks->FreeAll();
  if (LocalColorMap) LocalColorMap->EmptyMap();
  ReleasePixels();
  // The position is kept; height is zeroed first and width next, leaving a 0 x 0 frame with no
  // pixel storage.
  SetFrameBounds(ImageLeft(), ImageTop(), ImageWidth(), 0);
  SetFrameBounds(ImageLeft(), ImageTop(), 0, 0);
  HasTransparency = false;
  ControlExtension = nullptr;
  DiscardBitmap();
  DiscardMask();
}

void TGIFSubImage::AllocatePixels() {
  Pixels.reset();
  // Computed in 64 bits so 65535 x 65535 does not overflow; earlier contents are always dropped
  // and new storage is zero-filled.
  PixelsSize = static_cast<int64_t>(Descriptor.ImageWidth) * Descriptor.ImageHeight;
  if (PixelsSize > 0) Pixels = std::make_unique<uint8_t[]>(static_cast<size_t>(PixelsSize));
}

void TGIFSubImage::ReleasePixels() {
  Pixels.reset();
  PixelsSize = 0;
}

namespace {

// GIF stores positions and sizes in 16 bits; larger values must not wrap.
constexpr int kMaxDimension = 65535;

bool InRange(int value) { return value >= 0 && value <= kMaxDimension; }

// A new start or extent must keep the frame's far edge within the limit. Bounds read from a
// file may already reach past it; keeping them as they are (as clearing a frame does) is allowed.
bool EdgeFits(int start, int extent, int oldStart, int oldExtent) {
  // Unchanged bounds pass even beyond the limit, e.g. a frame read at left 65000 with width 1000.
  if (start == oldStart && extent == oldExtent) return true;
  return int64_t{start} + extent <= kMaxDimension;
}

}  // namespace

void TGIFSubImage::SetFrameBounds(int left, int top, int width, int height) {
  // Each value must fit 16 bits and a changed edge must end at or before 65535; left 65000 with a
  // new width of 600 raises.
  if (!InRange(left) || !InRange(top) || !InRange(width) || !InRange(height) ||
      !EdgeFits(left, width, ImageLeft(), ImageWidth()) || !EdgeFits(top, height, ImageTop(), ImageHeight()))
    throw GIFException(kMsgDimensionsAboveLimit);
  const bool sizeChanged = width != Descriptor.ImageWidth || height != Descriptor.ImageHeight;
  Descriptor.ImageLeft = static_cast<uint16_t>(left);
  Descriptor.ImageTop = static_cast<uint16_t>(top);
  Descriptor.ImageWidth = static_cast<uint16_t>(width);
  Descriptor.ImageHeight = static_cast<uint16_t>(height);
  // A new size drops the rendered bitmap and mask and reallocates the pixels, losing their
  // contents; a move alone keeps them.
  if (sizeChanged) {
    DiscardBitmap();
    DiscardMask();
    AllocatePixels();
  }
  if (OwnerImage == nullptr) return;
  bool warned = false;
  const int right = Descriptor.ImageLeft + Descriptor.ImageWidth;
  const int bottom = Descriptor.ImageTop + Descriptor.ImageHeight;
  // A screen cannot grow past the limit; only bounds read from a file can lie beyond it.
  if (OwnerImage->GetWidth() < right && right <= kMaxDimension) {
    if (OwnerImage->GetWidth() >= 1) {
      ReportWarning(1, kMsgImageWidthTooSmall);
      warned = true;
    }
    OwnerImage->SetWidth(right);
  }
  if (OwnerImage->GetHeight() < bottom && bottom <= kMaxDimension) {
    if (OwnerImage->GetHeight() >= 1) {
      ReportWarning(1, kMsgImageHeightTooSmall);
      warned = true;
    }
    OwnerImage->SetHeight(bottom);
  }
  if (warned) ReportWarning(1, kMsgImageExceedsScreen);
}

void TGIFSubImage::DiscardBitmap() { FrameBitmap.reset(); }

void TGIFSubImage::DiscardMask() {
  MaskBitmap.reset();
  // Marks the mask to be decided again at the next rendering.
  MaskPending = true;
}

void TGIFSubImage::SetFramePalette(HPALETTE palette) {
  // The frame takes ownership of the handle and deletes the one it held; a bitmap rendered with
  // another palette is dropped and the owner is told its palette changed.
  if (palette == CachedFramePalette) return;
  if (CachedFramePalette != nullptr) DeleteObject(CachedFramePalette);
  CachedFramePalette = palette;
  if (FrameBitmap && FrameBitmap->GetPalette() != palette) {
    DiscardBitmap();
    if (OwnerImage != nullptr) {
      OwnerImage->SetPaletteModified(true);
      OwnerImage->Changed(this);
    }
  }
}
