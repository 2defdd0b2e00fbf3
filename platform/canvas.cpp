#include "platform/canvas.h"

#include "platform/bitmap.h"
#include "platform/raster.h"

using namespace platform_detail;

TCanvas::TCanvas(TBitmap* Owner) : bitmap_(Owner) {}
TCanvas::~TCanvas() = default;

TRect TCanvas::ClipRect() const { return Rect(0, 0, bitmap_->GetWidth(), bitmap_->GetHeight()); }

void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

void TCanvas::FillRect(const TRect& Rect) {
  if (Brush.Style == bsClear) return;
  FillArea(bitmap_->Mutable(), Rect, Brush.Color);
  Changed();
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
  if (Graphic == nullptr || Graphic->Empty()) return;
  Graphic->Draw(this, Rect(X, Y, X + Graphic->Width(), Y + Graphic->Height()));
}

void TCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic) {
  if (Graphic == nullptr) return;
  Graphic->Draw(this, Rect);
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
  if (Canvas == nullptr) return;
  DrawBitmap(Dest, *Canvas->bitmap_, Source);
}

TColor TCanvas::Pixel(int X, int Y) const { return bitmap_->Pixel(X, Y); }

void TCanvas::SetPixel(int X, int Y, TColor Color) {
  bitmap_->SetPixel(X, Y, Color);
  Changed();
}

void TCanvas::DrawBitmap(const TRect& DestRect, const TBitmap& Source, const TRect& SourceRect,
                         TColor TransparentColor) {
  BlitColors colors;
  colors.brush = Brush.Color;
  colors.dest_text = Font.Color;
  colors.dest_background = Brush.Color;
  // Copying a bitmap onto itself: take a snapshot first (it shares pixels).
  TBitmap snapshot;
  const TBitmap* source = &Source;
  if (&Source == bitmap_) {
    snapshot.Assign(const_cast<TBitmap*>(&Source));
    source = &snapshot;
  }
  Blit(bitmap_->Mutable(), DestRect, &source->Image(), SourceRect, CopyMode, colors,
       kStretchColorOnColor, TransparentColor);
  Changed();
}
