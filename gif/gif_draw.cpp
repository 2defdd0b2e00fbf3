// Drawing frames and images onto canvases: a frame placed in the logical
// screen, stretched or tiled, opaque or through its transparency mask; the
// image as one screen bitmap; and the image's Draw up to the point where an
// animation painter takes over. All drawing runs on the GUI thread.
#include <memory>

#include "gif/gif_image.h"
#include "gif/gif_sub_image.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/dc.h"

namespace {

// Rounded a * b / c, as the platform's multiply-divide computes it.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const int64_t product = static_cast<int64_t>(a) * b;
  const int64_t half = (c > 0 ? c : -c) / 2;
  const int64_t rounded = (product >= 0) == (c > 0) ? product + (product >= 0 ? half : -half)
                                                    : product - (product >= 0 ? half : -half);
  return static_cast<int>(rounded / c);
}

// Releases what a masked blit created, also when drawing fails.
struct SelectedObject {
  HDC DC;
  HGDIOBJ Previous;
  ~SelectedObject() {
    if (DC != nullptr && Previous != nullptr) SelectObject(DC, Previous);
  }
};
struct OwnedDC {
  HDC DC;
  ~OwnedDC() {
    if (DC != nullptr) DeleteDC(DC);
  }
};
struct OwnedObject {
  HGDIOBJ Object;
  ~OwnedObject() {
    if (Object != nullptr) DeleteObject(Object);
  }
};

// Calls cell(rect) for each cell of cellWidth x cellHeight starting at
// (left, top) and stepping by (stepX, stepY) while the cell starts inside
// `area`.
template <typename Fn>
void ForEachTile(const TRect& area, int left, int top, int stepX, int stepY, int cellWidth, int cellHeight,
                 Fn&& cell) {
  if (stepX <= 0 || stepY <= 0) return;
  for (int x = left; x < area.Right; x += stepX)
    for (int y = top; y < area.Bottom; y += stepY) cell(TRect{x, y, x + cellWidth, y + cellHeight});
}

}  // namespace

bool MaskedStretchBlt(HDC dstDC, int dstX, int dstY, int dstW, int dstH, HDC srcDC, int srcX, int srcY, int srcW,
                      int srcH, HDC maskDC, int maskX, int maskY) {
  if (dstW == srcW && dstH == srcH) {
    // Same size: one masked blit. The mask is taken out of its context for
    // the call (a 1 x 1 bitmap stands in) and put back afterwards.
    OwnedObject standIn{CheckGdiHandle(CreateCompatibleBitmap(srcDC, 1, 1))};
    auto mask = static_cast<HBITMAP>(SelectObject(maskDC, standIn.Object));
    SelectedObject restore{maskDC, mask};
    // A set mask bit keeps the destination; a clear one takes the source.
    MaskBlt(dstDC, dstX, dstY, dstW, dstH, srcDC, srcX, srcY, mask, maskX, maskY,
            MAKEROP4(0x00AA0029, SRCCOPY));
    return true;
  }

  // The work bitmap holds colours, not indices: an indexed one would take
  // the source's palette, and white and black (which the combining below
  // needs) would snap to whatever entries lie nearest.
  OwnedDC colourDC{CheckGdiHandle(CreateCompatibleDC(dstDC))};
  OwnedObject colourBitmap{CheckGdiHandle(CreateBitmap(srcW, srcH, 1, 32, nullptr))};
  SelectedObject colourSelection{colourDC.DC, SelectObject(colourDC.DC, colourBitmap.Object)};
  {
    OwnedDC monoDC{CheckGdiHandle(CreateCompatibleDC(dstDC))};
    OwnedObject monoBitmap{CheckGdiHandle(CreateBitmap(srcW, srcH, 1, 1, nullptr))};
    SelectedObject monoSelection{monoDC.DC, SelectObject(monoDC.DC, monoBitmap.Object)};
    BitBlt(monoDC.DC, srcX, srcY, srcW, srcH, maskDC, srcX, srcY, NOTSRCCOPY);
    // Source where opaque, black where transparent.
    BitBlt(colourDC.DC, 0, 0, srcW, srcH, monoDC.DC, 0, 0, SRCCOPY);
    BitBlt(colourDC.DC, 0, 0, srcW, srcH, srcDC, srcX, srcY, SRCAND);
  }
  const TColor oldText = SetTextColor(dstDC, 0x000000);
  const TColor oldBack = SetBkColor(dstDC, 0xFFFFFF);
  StretchBlt(dstDC, dstX, dstY, dstW, dstH, maskDC, maskX, maskY, srcW, srcH, SRCAND);
  StretchBlt(dstDC, dstX, dstY, dstW, dstH, colourDC.DC, 0, 0, srcW, srcH, SRCPAINT);
  SetTextColor(dstDC, oldText);
  SetBkColor(dstDC, oldBack);
  return true;
}

TRect TGIFSubImage::MapToTarget(const TRect& rect) {
  const int screenWidth = OwnerImage != nullptr ? OwnerImage->GetWidth() : ImageWidth();
  const int screenHeight = OwnerImage != nullptr ? OwnerImage->GetHeight() : ImageHeight();
  const int width = rect.Width(), height = rect.Height();
  return TRect{rect.Left + MulDiv(ImageLeft(), width, screenWidth), rect.Top + MulDiv(ImageTop(), height, screenHeight),
               rect.Left + MulDiv(ImageLeft() + ImageWidth(), width, screenWidth),
               rect.Top + MulDiv(ImageTop() + ImageHeight(), height, screenHeight)};
}

void TGIFSubImage::DrawFrame(TCanvas* canvas, const TRect& rect, bool transparent, bool tiled) {
  DrawFrameInto(canvas, tiled ? rect : MapToTarget(rect), transparent, tiled);
}

void TGIFSubImage::DrawFrameInto(TCanvas* canvas, const TRect& rect, bool transparent, bool tiled) {
  const int screenWidth = OwnerImage != nullptr ? OwnerImage->GetWidth() : ImageWidth();
  const int screenHeight = OwnerImage != nullptr ? OwnerImage->GetHeight() : ImageHeight();
  const int width = ImageWidth(), height = ImageHeight();
  if (transparent && HasTransparency && HasTransparencyMask()) {
    TBitmap* rendered = RenderedBitmap();
    if (rendered == nullptr) return;
    OwnedDC maskDC{CheckGdiHandle(CreateCompatibleDC(nullptr))};
    SelectedObject maskSelection{maskDC.DC, SelectObject(maskDC.DC, MaskBitmap->Handle())};
    HDC source = rendered->Canvas()->Handle();
    HDC target = canvas->Handle();
    auto blit = [&](const TRect& cell) {
      MaskedStretchBlt(target, cell.Left, cell.Top, cell.Width(), cell.Height(), source, 0, 0, width, height,
                       maskDC.DC, 0, 0);
    };
    if (tiled)
      ForEachTile(rect, rect.Left + ImageLeft(), rect.Top + ImageTop(), screenWidth, screenHeight, width, height,
                  blit);
    else
      blit(rect);
    canvas->Changed();
    return;
  }
  TBitmap* rendered = RenderedBitmap();
  if (rendered == nullptr) return;
  if (tiled)
    ForEachTile(rect, rect.Left + ImageLeft(), rect.Top + ImageTop(), screenWidth, screenHeight, width, height,
                [&](const TRect& cell) { canvas->StretchDraw(cell, rendered); });
  else
    canvas->StretchDraw(rect, rendered);
}

namespace {

// The screen bitmap tells the image whenever it changes, so that whoever
// shows the image repaints.
void ConnectScreenBitmap(TGIFImage* image, TBitmap* bitmap) {
  bitmap->OnChange = [image](TObject*) { image->Changed(image); };
}

}  // namespace

TBitmap* TGIFImage::ScreenBitmap() {
  if (Frames->ItemCount() == 0) return nullptr;
  if (ScreenBitmapCache) return ScreenBitmapCache.get();
  ScreenBitmapCache = std::make_unique<TBitmap>();
  TBitmap* screen = ScreenBitmapCache.get();
  TGIFSubImage* first = Frames->Frame(0);
  if (first->ImageWidth() == GetWidth() && first->ImageHeight() == GetHeight()) {
    // Shares the frame's picture (copy on write) instead of copying it.
    screen->Assign(first->RenderedBitmap());
    ConnectScreenBitmap(this, screen);
    return screen;
  }
  screen->SetPalette(GetPalette());
  screen->SetSize(GetWidth(), GetHeight());
  ConnectScreenBitmap(this, screen);
  first->DrawFrame(screen->Canvas(), screen->Canvas()->ClipRect(), false, false);
  return screen;
}

TBitmap* TGIFImage::NewScreenBitmap() {
  if (ScreenBitmapCache) return ScreenBitmapCache.get();
  ScreenBitmapCache = std::make_unique<TBitmap>();
  TBitmap* screen = ScreenBitmapCache.get();
  ConnectScreenBitmap(this, screen);
  screen->SetPalette(GetPalette());
  screen->SetSize(GetWidth(), GetHeight());
  return screen;
}

void TGIFImage::PaintBuffer(TCanvas* canvas, const TRect& rect) {
  TBitmap* screen = ScreenBitmap();
  if (screen == nullptr) return;
  if (!HasPaintOption(PaintOptions, paintTiled)) {
    canvas->StretchDraw(rect, screen);
    return;
  }
  ForEachTile(rect, rect.Left, rect.Top, GetWidth(), GetHeight(), GetWidth(), GetHeight(),
              [&](const TRect& cell) { canvas->StretchDraw(cell, screen); });
}

void TGIFImage::Draw(TCanvas* canvas, const TRect& rect) {
  if (DrawBusy || Frames->ItemCount() == 0) return;
  DrawBusy = true;
  struct ClearBusy {
    bool& Busy;
    std::weak_ptr<char> Alive;
    ~ClearBusy() {
      if (!Alive.expired()) Busy = false;
    }
  } clearBusy{DrawBusy, Lifetime};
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
