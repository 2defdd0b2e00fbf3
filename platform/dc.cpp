/*
 * Implements memory device contexts and blits over TBitmap objects registered as GDI handles. A
 * context names its selected bitmap by handle, and Target resolves that handle on each use, so
 * deleting the bitmap leaves the context with no target. Blits go through BlitOnto, which finds
 * both contexts, picks the colours for monochrome conversion and snapshots a self-copy. It then
 * draws with the raster helpers and raises the target canvas's change notification. Attribute
 * setters swap one field of a live context.
 */
#include "platform/dc.h"

#include <cerrno>
#include <cstring>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/device_context.h"
#include "platform/raster.h"

using namespace platform_detail;

namespace platform_detail {

TBitmap* DeviceContext::Target() const {
  BitmapObject* object = FindBitmap(selected);
  return object != nullptr ? object->bitmap : nullptr;
}

// Built once on first call: a 1 x 1 monochrome bitmap marked stock, selected into every fresh
// memory context.
HBITMAP StockBitmap() {
  static HBITMAP stock = [] {
    auto object = std::make_unique<BitmapObject>();
    object->own = std::make_unique<TBitmap>(1, 1, pf1bit);
    object->own->SetMonochrome(true);
    object->bitmap = object->own.get();
    object->stock = true;
    return Register<HBITMAP>(std::move(object));
  }();
  return stock;
}

}  // namespace platform_detail

namespace {

DeviceContext* LiveContext(HDC DC) { return FindContext(DC); }

HBITMAP NewBitmapObject(std::unique_ptr<TBitmap> bitmap) {
  auto object = std::make_unique<BitmapObject>();
  object->own = std::move(bitmap);
  object->bitmap = object->own.get();
  return Register<HBITMAP>(std::move(object));
}

BlitColors ColorsFor(const DeviceContext* dest, const DeviceContext* source) {
  BlitColors colors;
  colors.dest_text = dest->text_color;
  colors.dest_background = dest->background_color;
  // Without a source context the source background is white; the brush colour is always white
  // here.
  colors.source_background = source != nullptr ? source->background_color : clWhite;
  colors.brush = clWhite;
  return colors;
}

// Draws onto Dest's bitmap from Source's (null when Source has none), with
// the colours of both contexts: draw(target image, source image, colours,
// destination context). The source is a snapshot when it is the target
// itself, so that overlapping copies read the pixels as they were. False
// when Dest has no bitmap.
template <class Draw>
bool BlitOnto(HDC Dest, HDC Source, Draw draw) {
  DeviceContext* dest = LiveContext(Dest);
  DeviceContext* source = LiveContext(Source);
  TBitmap* target = dest != nullptr ? dest->Target() : nullptr;
  if (target == nullptr) return false;
  TBitmap* from = source != nullptr ? source->Target() : nullptr;
  const BlitColors colors = ColorsFor(dest, source);
  if (from == nullptr) {
    draw(BitmapAccess::Mutable(*target), nullptr, colors, *dest);
  } else if (from != target) {
    draw(BitmapAccess::Mutable(*target), &BitmapAccess::Image(*from), colors, *dest);
  } else {
    const BitmapImage snapshot = BitmapAccess::Image(*from);
    draw(BitmapAccess::Mutable(*target), &snapshot, colors, *dest);
  }
  // Notifying through the target's canvas raises its OnChange and the bitmap's own notification.
  target->Canvas()->Changed();
  return true;
}

// Sets one attribute of a live context and answers the value it replaces;
// `none` for a handle that is not a live context.
template <class T>
T SwapAttribute(HDC DC, T DeviceContext::*attribute, T value, T none) {
  DeviceContext* dc = LiveContext(DC);
  if (dc == nullptr) return none;
  const T previous = dc->*attribute;
  dc->*attribute = value;
  return previous;
}

// Selects a palette into a context; answers the previous one (the stock
// palette when there was none).
HPALETTE SelectPalette(HDC DC, HPALETTE Palette) {
  DeviceContext* dc = LiveContext(DC);
  if (dc == nullptr) return nullptr;
  HPALETTE previous = dc->palette;
  // A context that never had a palette reports the stock default palette rather than null.
  if (previous == nullptr) previous = HPALETTE(GetStockObject(DEFAULT_PALETTE));
  dc->palette = Palette;
  return previous;
}

}  // namespace

int GetObjectType(HGDIOBJ Object) {
  GdiObject* object = FindGdiObject(Object);
  // dynamic_cast of a null object yields null, so a handle FindGdiObject does not find falls
  // through to 0.
  if (auto* dc = dynamic_cast<DeviceContext*>(object)) return dc->is_screen ? OBJ_DC : OBJ_MEMDC;
  if (dynamic_cast<BitmapObject*>(object) != nullptr) return OBJ_BITMAP;
  if (dynamic_cast<PaletteObject*>(object) != nullptr) return OBJ_PAL;
  return 0;
}

// The DC argument is not used; every new context starts with the stock bitmap selected.
HDC CreateCompatibleDC(HDC /*DC*/) {
  auto dc = std::make_unique<DeviceContext>();
  dc->selected = StockBitmap();
  return Register<HDC>(std::move(dc));
}

bool DeleteDC(HDC DC) {
  DeviceContext* dc = LiveContext(DC);
  // Contexts created by a canvas are refused, because the canvas destroys them itself.
  if (dc == nullptr || dc->owned_by_canvas) return false;
  return DeleteObject(DC);
}

HGDIOBJ SelectObject(HDC DC, HGDIOBJ Object) {
  DeviceContext* dc = LiveContext(DC);
  GdiObject* object = FindGdiObject(Object);
  if (dc == nullptr || object == nullptr) return nullptr;
  if (dynamic_cast<BitmapObject*>(object) != nullptr) {
    // Bitmaps cannot be selected into screen contexts; object kinds other than bitmap and palette
    // answer null.
    if (dc->is_screen) return nullptr;
    HBITMAP previous = dc->selected;
    dc->selected = static_cast<HBITMAP>(Object);
    return previous;
  }
  if (dynamic_cast<PaletteObject*>(object) != nullptr) {
    return SelectPalette(DC, static_cast<HPALETTE>(Object));
  }
  return nullptr;
}

HBITMAP CreateCompatibleBitmap(HDC DC, int Width, int Height) {
  DeviceContext* dc = LiveContext(DC);
  TBitmap* model = dc != nullptr ? dc->Target() : nullptr;
  std::unique_ptr<TBitmap> bitmap;
  try {
    // The model is the bitmap selected into DC. A monochrome model gives a 1-bit monochrome
    // bitmap, and a model with a fixed format gives that format and its colour table. A dead
    // context, a missing bitmap or pfDevice gives the device format. A fresh memory context holds
    // the stock monochrome bitmap, so it yields monochrome.
    if (model != nullptr && model->Monochrome()) {
      bitmap = std::make_unique<TBitmap>(Width, Height, pf1bit);
      bitmap->SetMonochrome(true);
    } else if (model != nullptr && model->PixelFormat() != pfDevice) {
      bitmap = std::make_unique<TBitmap>(Width, Height, model->PixelFormat());
      bitmap->SetColorTable(model->ColorTable());
    } else {
      bitmap = std::make_unique<TBitmap>(Width, Height, pfDevice);
    }
  } catch (const EOutOfResources&) {
    // Allocation failure sets the error to ENOMEM and answers null.
    SetLastError(ENOMEM);
    return nullptr;
  }
  return NewBitmapObject(std::move(bitmap));
}

HBITMAP CreateBitmap(int Width, int Height, unsigned /*Planes*/, unsigned BitCount,
                     const void* Bits) {
  TPixelFormat format;
  // Planes is not used; bit counts other than the six listed set EINVAL.
  switch (BitCount) {
    case 1: format = pf1bit; break;
    case 4: format = pf4bit; break;
    case 8: format = pf8bit; break;
    case 16: format = pf16bit; break;
    case 24: format = pf24bit; break;
    case 32: format = pf32bit; break;
    default: SetLastError(EINVAL); return nullptr;
  }
  std::unique_ptr<TBitmap> bitmap;
  try {
    bitmap = std::make_unique<TBitmap>(Width, Height, format);
  } catch (const EOutOfResources&) {
    SetLastError(ENOMEM);
    return nullptr;
  }
  if (BitCount == 1) bitmap->SetMonochrome(true);
  // Without Bits, or with no width, the pixels stay as the TBitmap constructor left them.
  if (Bits != nullptr && Width > 0) {
    // Rows of the caller's data are padded to 2 bytes.
    size_t source_stride = ((size_t(Width) * BitCount + 15) / 16) * 2;
    // Width 3 at 24 bits is 72 bits, so source rows are 10 bytes apart and 9 bytes go into each
    // destination row at its own stride. Width 10 at 1 bit gives stride 2 and 2 used bytes.
    size_t used = (size_t(Width) * BitCount + 7) / 8;
    BitmapImage& image = BitmapAccess::Mutable(*bitmap);
    auto* in = static_cast<const uint8_t*>(Bits);
    for (int y = 0; y < Height; ++y) {
      std::memcpy(image.bits.data() + y * image.Stride(), in + size_t(y) * source_stride, used);
    }
  }
  return NewBitmapObject(std::move(bitmap));
}

TBitmap* BitmapOfHandle(HBITMAP Bitmap) {
  BitmapObject* object = FindBitmap(Bitmap);
  return object != nullptr ? object->bitmap : nullptr;
}

TColor SetTextColor(HDC DC, TColor Color) {
  // Only the low 24 bits are kept, so 0x02FF0000 is stored as 0x00FF0000; a dead context answers
  // clNone.
  return SwapAttribute(DC, &DeviceContext::text_color, Color & 0xFFFFFF, clNone);
}

TColor SetBkColor(HDC DC, TColor Color) {
  return SwapAttribute(DC, &DeviceContext::background_color, Color & 0xFFFFFF, clNone);
}

int SetStretchBltMode(HDC DC, int Mode) {
  // Modes outside 1 to 4 answer 0 and leave the context unchanged.
  if (Mode < 1 || Mode > 4) return 0;
  return SwapAttribute(DC, &DeviceContext::stretch_mode, Mode, 0);
}

bool StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int SourceX,
                int SourceY, int SourceWidth, int SourceHeight, uint32_t Rop) {
  return BlitOnto(Dest, Source,
                  [&](BitmapImage& target, const BitmapImage* image, const BlitColors& colors,
                      const DeviceContext& dest) {
                    // Positions and sizes become rectangles, and the destination context's stretch
                    // mode chooses the resampling.
                    Blit(target, Rect(X, Y, X + Width, Y + Height), image,
                         Rect(SourceX, SourceY, SourceX + SourceWidth, SourceY + SourceHeight), Rop,
                         colors, dest.stretch_mode);
                  });
}

bool BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int SourceX, int SourceY,
            uint32_t Rop) {
  // Source and destination sizes are equal, so nothing is stretched.
  return StretchBlt(Dest, X, Y, Width, Height, Source, SourceX, SourceY, Width, Height, Rop);
}

bool MaskBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int SourceX,
             int SourceY, HBITMAP Mask, int MaskX, int MaskY, uint32_t Rop4) {
  uint32_t fore = Rop4 & 0x00FFFFFF;
  TBitmap* mask = BitmapOfHandle(Mask);
  // Without a live mask the foreground operation applies everywhere.
  if (mask == nullptr) return BitBlt(Dest, X, Y, Width, Height, Source, SourceX, SourceY, fore);
  // The high byte of Rop4 moves into the third byte, where a raster operation keeps its code: Rop4
  // 0xAA000000 gives back 0x00AA0000.
  uint32_t back = (Rop4 >> 8) & 0x00FF0000;
  // The mask is copied before drawing, so it stays fixed even when it is the target.
  const BitmapImage mask_image = BitmapAccess::Image(*mask);
  return BlitOnto(Dest, Source,
                  [&](BitmapImage& target, const BitmapImage* image, const BlitColors& colors,
                      const DeviceContext&) {
                    MaskedBlit(target, Rect(X, Y, X + Width, Y + Height), image,
                               Point(SourceX, SourceY), mask_image, Point(MaskX, MaskY), fore, back,
                               colors);
                  });
}

unsigned GetDIBColorTable(HDC DC, unsigned Start, unsigned Count, TRGBQuad* Colors) {
  DeviceContext* dc = LiveContext(DC);
  TBitmap* bitmap = dc != nullptr ? dc->Target() : nullptr;
  // True-colour bitmaps, a dead context and a null Colors answer 0.
  if (bitmap == nullptr || bitmap->BitsPerPixel() > 8 || Colors == nullptr) return 0;
  const auto& table = bitmap->ColorTable();
  unsigned n = 0;
  // Copying stops at the table's end or after Count entries, so a Start past the end answers 0.
  // Each entry is stored as blue, green, red with a zero fourth byte.
  for (unsigned i = Start; i < table.size() && n < Count; ++i, ++n) {
    Colors[n] = {table[i].peBlue, table[i].peGreen, table[i].peRed, 0};
  }
  return n;
}
