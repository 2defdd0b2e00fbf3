/*
 * Draws onto a TBitmap with the pen, brush, font colour and copy mode. Each drawing method first
 * checks that there is a bitmap, then writes into its mutable image through the raster helpers,
 * then calls Changed. A canvas with a null bitmap draws nothing and answers empty results. Handle
 * registers a canvas-owned device context the first time it is needed, and DrawBitmap reads that
 * context's stretch mode.
 */
#include "platform/canvas.h"

#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "platform/graphic.h"
#include "platform/raster.h"

using namespace platform_detail;

TCanvas::TCanvas(TBitmap* Owner) : bitmap_(Owner) {}

TCanvas::~TCanvas() {
  // The context from Handle is marked owned_by_canvas, so DeleteDC refuses it and only this
  // destructor frees it.
  if (handle_ != nullptr) DeleteObject(handle_);
}

HDC TCanvas::Handle() {
  // A null or deleted handle finds no context, so a new one is registered on first use and again
  // after the old one is gone.
  DeviceContext* dc = FindContext(handle_);
  if (dc == nullptr) {
    auto context = std::make_unique<DeviceContext>();
    context->owned_by_canvas = true;
    dc = context.get();
    handle_ = Register<HDC>(std::move(context));
  }
  // Follow the bitmap's current handle (it may have been released).
  dc->selected = bitmap_ != nullptr ? bitmap_->Handle() : StockBitmap();
  return handle_;
}

TRect TCanvas::ClipRect() const {
  // Without a bitmap the clip is an empty TRect; a 100 x 50 bitmap gives Rect(0, 0, 100, 50).
  if (bitmap_ == nullptr) return TRect{};
  return Rect(0, 0, bitmap_->GetWidth(), bitmap_->GetHeight());
}

void TCanvas::Changed() {
  if (OnChange) OnChange(this);
  // Drawing changes the picture: its owner hears of it as well.
  if (bitmap_ != nullptr) bitmap_->Changed(bitmap_);
}

void TCanvas::FillRect(const TRect& Rect) {
  // Only the brush colour reaches FillArea, so every style other than bsClear fills solid.
  if (bitmap_ == nullptr || Brush.Style == bsClear) return;
  FillArea(BitmapAccess::Mutable(*bitmap_), Rect, Brush.Color);
  Changed();
}

void TCanvas::Shape(const TRect& Bounds, int CornerWidth, int CornerHeight) {
  if (bitmap_ == nullptr) return;
  ShapeStyle style;
  // A pen of width 0 draws no outline, but pen_width is kept at least 1: Width 0 gives pen false
  // and pen_width 1.
  style.pen = Pen.Style != psClear && Pen.Width > 0;
  style.pen_color = Pen.Color;
  style.pen_width = Pen.Width < 1 ? 1 : Pen.Width;
  style.fill = Brush.Style != bsClear;
  style.fill_color = Brush.Color;
  DrawRoundedShape(BitmapAccess::Mutable(*bitmap_), Bounds, CornerWidth, CornerHeight, style);
  Changed();
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) { Shape(Rect(X1, Y1, X2, Y2), 0, 0); }

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int Width3, int Height3) {
  Shape(Rect(X1, Y1, X2, Y2), Width3, Height3);
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  // Corner sizes equal to the whole box make the rounded corners meet, so Ellipse(0, 0, 10, 6)
  // passes 10 x 6 corners.
  Shape(Rect(X1, Y1, X2, Y2), X2 - X1, Y2 - Y1);
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
  if (Graphic == nullptr || Graphic->Empty()) return;
  // Empty graphics are skipped; a 16 x 8 graphic at (4, 2) draws into Rect(4, 2, 20, 10).
  Graphic->Draw(this, Rect(X, Y, X + Graphic->Width(), Y + Graphic->Height()));
}

void TCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic) {
  if (Graphic == nullptr) return;
  Graphic->Draw(this, Rect);
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
  if (Canvas == nullptr || Canvas->bitmap_ == nullptr) return;
  // Blits through this canvas's CopyMode with no transparent colour.
  DrawBitmap(Dest, *Canvas->bitmap_, Source);
}

TColor TCanvas::Pixel(int X, int Y) const {
  return bitmap_ != nullptr ? bitmap_->Pixel(X, Y) : clNone;
}

void TCanvas::SetPixel(int X, int Y, TColor Color) {
  if (bitmap_ == nullptr) return;
  bitmap_->SetPixel(X, Y, Color);
  Changed();
}

void TCanvas::DrawBitmap(const TRect& DestRect, const TBitmap& Source, const TRect& SourceRect,
                         TColor TransparentColor) {
  if (bitmap_ == nullptr) return;
  BlitColors colors;
  colors.brush = Brush.Color;
  colors.dest_text = Font.Color;
  colors.dest_background = Brush.Color;
  colors.source_background = Brush.Color;
  DeviceContext* dc = FindContext(handle_);
  // Halftone is used only when the canvas context has it set; with no context, or with any other
  // mode, the nearest-pixel mode applies.
  int stretch_mode =
      dc != nullptr && dc->stretch_mode == kStretchHalftone ? kStretchHalftone : kStretchColorOnColor;
  if (&Source == bitmap_) {
    // Copying within one bitmap: read from a snapshot.
    BitmapImage snapshot = BitmapAccess::Image(Source);
    Blit(BitmapAccess::Mutable(*bitmap_), DestRect, &snapshot, SourceRect, CopyMode, colors,
         stretch_mode, TransparentColor);
  } else {
    Blit(BitmapAccess::Mutable(*bitmap_), DestRect, &BitmapAccess::Image(Source), SourceRect,
         CopyMode, colors, stretch_mode, TransparentColor);
  }
  Changed();
}
