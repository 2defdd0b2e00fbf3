// Stand-ins for operations whose real versions come with reading, rendering, frame import and
// painting. Each is replaced (and removed from this file) when its own file lands.
#include <cstring>
#include <vector>

#include "gif/gif_exception.h"
#include "gif/gif_image.h"
#include "gif/gif_messages.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

void TGIFImage::Draw(TCanvas* canvas, const TRect& rect) {
  if (DrawBusy || Frames->ItemCount() == 0) return;
  DrawBusy = true;
  struct ClearBusy {
    bool& busy;
    ~ClearBusy() { busy = false; }
  } clearBusy{DrawBusy};
  if (Frames->ItemCount() == 1 || !HasPaintOption(PaintOptions, paintAnimated)) {
    Frames->Frame(0)->DrawFrame(canvas, rect, HasPaintOption(PaintOptions, paintTransparent),
                                HasPaintOption(PaintOptions, paintTiled));
    return;
  }
  if (ScreenBitmapCache && !HasPaintOption(PaintOptions, paintDirect)) {
    PaintBuffer(canvas, rect);
    return;
  }
  DrawAnimated(canvas, rect);
}

void TGIFImage::LoadFromClipboardFormat(TClipboardFormat, THandle, HPALETTE) {
  throw GIFException(kMsgUnsupportedClipboardFormat);
}

void TGIFImage::SaveToClipboardFormat(TClipboardFormat&, THandle&, HPALETTE&) {
  if (GetEmpty()) return;
  throw GIFException(kMsgClipboardStoreFailed);
}

TBitmap* TGIFImage::ScreenBitmap() { return ScreenBitmapCache.get(); }

TBitmap* TGIFImage::NewScreenBitmap() {
  if (!ScreenBitmapCache) ScreenBitmapCache = std::make_unique<TBitmap>(GetWidth(), GetHeight(), pf32bit);
  return ScreenBitmapCache.get();
}

void TGIFImage::PaintBuffer(TCanvas* canvas, const TRect& rect) {
  if (TBitmap* screen = ScreenBitmap()) canvas->StretchDraw(rect, screen);
}

// Plain rendering without transparency: the indices in an 8-bit bitmap whose colour table is
// the frame's active table.
TBitmap* TGIFSubImage::RenderedBitmap() {
  if (FrameBitmap) return FrameBitmap.get();
  if (IsEmptyFrame()) return nullptr;
  auto bitmap = std::make_unique<TBitmap>(ImageWidth(), ImageHeight(), pf8bit);
  TGIFColorMap* colors = ActiveColorMap();
  std::vector<TPaletteEntry> table(256);
  for (int i = 0; i < colors->EntryCount; ++i) {
    const TColor c = colors->ColorAt(i);
    table[i] = TPaletteEntry{GetRValue(c), GetGValue(c), GetBValue(c), 0};
  }
  bitmap->SetColorTable(table);
  for (int y = 0; y < ImageHeight(); ++y)
    std::memcpy(bitmap->ScanLine(y), Pixels.get() + int64_t{y} * ImageWidth(), ImageWidth());
  FrameBitmap = std::move(bitmap);
  return FrameBitmap.get();
}

TRect TGIFSubImage::MapToTarget(const TRect& rect) {
  const int64_t w = OwnerImage->GetWidth(), h = OwnerImage->GetHeight();
  auto scale = [](int64_t a, int64_t b, int64_t c) { return c ? int((a * b + c / 2) / c) : 0; };
  return TRect{rect.Left + scale(ImageLeft(), rect.Width(), w),
               rect.Top + scale(ImageTop(), rect.Height(), h),
               rect.Left + scale(ImageLeft() + ImageWidth(), rect.Width(), w),
               rect.Top + scale(ImageTop() + ImageHeight(), rect.Height(), h)};
}

void TGIFSubImage::DrawFrame(TCanvas* canvas, const TRect& rect, bool, bool) {
  if (TBitmap* rendered = RenderedBitmap()) canvas->StretchDraw(MapToTarget(rect), rendered);
}

void TGIFSubImage::AssignTo(TPersistent* dest) { TGIFItem::AssignTo(dest); }

void TGIFSubImage::ImportBitmap(TBitmap* bitmap) { TGIFItem::Assign(bitmap); }

void TGIFSubImage::ImportGraphic(TGraphic* graphic) { TGIFItem::Assign(graphic); }
