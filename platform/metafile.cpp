/*
 * Records calls made on a TMetafileCanvas as immutable commands, each with the canvas's pen,
 * brush, font and copy mode at that moment. TMetafile::Draw replays them scaled into a target
 * rectangle. The recording reaches the metafile only when the canvas is destroyed, replacing what
 * it held. Drawn graphics and bitmaps are copied when recorded, so later changes to them leave
 * playback alone.
 */
#include "platform/metafile.h"

#include "platform/bitmap.h"
#include "platform/exceptions.h"

namespace platform_detail {
// One recorded call; rect is in metafile coordinates and, for kPixel, spans exactly one pixel.
struct MetafileCommand {
  enum Kind { kFill, kShape, kGraphic, kBitmap, kPixel } kind = kFill;
  TRect rect;
  int corner_width = 0;
  int corner_height = 0;
  TPen pen;
  TBrush brush;
  TFont font;
  TCopyMode copy_mode = SRCCOPY;
  std::shared_ptr<TGraphic> graphic;  // kGraphic: a copy of what was drawn
  std::shared_ptr<TBitmap> bitmap;    // kBitmap: a copy of the source
  TRect source;
  TColor color = clBlack;             // kPixel
  TColor transparent = clNone;        // kBitmap
};
}  // namespace platform_detail

using platform_detail::MetafileCommand;

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

void TMetafile::Assign(TPersistent* Source) {
  if (auto* metafile = dynamic_cast<TMetafile*>(Source)) {
    if (metafile == this) return;
    width_ = metafile->width_;
    height_ = metafile->height_;
    Enhanced = metafile->Enhanced;
    // Copies only the pointer list, so both metafiles then replay the same const command objects.
    commands_ = metafile->commands_;
    Changed(this);
    return;
  }
  if (Source == nullptr) {
    Clear();
    return;
  }
  TGraphic::Assign(Source);
}

void TMetafile::SetWidth(int Value) {
  width_ = std::max(Value, 0);
  Changed(this);
}

void TMetafile::SetHeight(int Value) {
  height_ = std::max(Value, 0);
  Changed(this);
}

void TMetafile::Clear() {
  commands_.clear();
  width_ = height_ = 0;
  Changed(this);
}

void TMetafile::LoadFromStream(TStream*) { throw EInvalidGraphic(platform_messages::kInvalidMetafile); }

void TMetafile::SaveToStream(TStream*) {
  throw EInvalidGraphicOperation("Metafiles cannot be saved to a stream");
}

void TMetafile::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (ACanvas == nullptr || commands_.empty()) return;
  // With no recorded size, the target's own size is used and playback maps one to one.
  int w = width_ > 0 ? width_ : Rect.Width();
  int h = height_ > 0 ? height_ : Rect.Height();
  if (w <= 0 || h <= 0) return;
  // Metafile coordinates to the target rectangle, rounded to nearest.
  auto map_x = [&](int x) {
    // Adding w before dividing by 2w rounds half up: x = 5 in a 10-wide metafile drawn 3 wide
    // gives (30 + 10) / 20 = 2, that is 1.5 rounded to 2.
    return Rect.Left + int((int64_t(x) * Rect.Width() * 2 + w) / (2 * int64_t(w)));
  };
  auto map_y = [&](int y) {
    return Rect.Top + int((int64_t(y) * Rect.Height() * 2 + h) / (2 * int64_t(h)));
  };
  auto map = [&](const TRect& r) {
    return ::Rect(map_x(r.Left), map_y(r.Top), map_x(r.Right), map_y(r.Bottom));
  };
  // Each command overwrites the canvas state, so the caller's state is saved here and restored
  // after the loop.
  TPen pen = ACanvas->Pen;
  TBrush brush = ACanvas->Brush;
  TFont font = ACanvas->Font;
  TCopyMode copy_mode = ACanvas->CopyMode;
  for (const auto& command : commands_) {
    const MetafileCommand& c = *command;
    ACanvas->Pen = c.pen;
    // Pen width follows the horizontal ratio only and never drops below 1: a 1-wide pen in a
    // 100-wide metafile drawn 50 wide gives 0, raised to 1.
    ACanvas->Pen.Width = std::max(1, int(int64_t(c.pen.Width) * Rect.Width() / w));
    ACanvas->Brush = c.brush;
    ACanvas->Font = c.font;
    ACanvas->CopyMode = c.copy_mode;
    TRect target = map(c.rect);
    switch (c.kind) {
      case MetafileCommand::kFill: ACanvas->FillRect(target); break;
      case MetafileCommand::kShape:
        ACanvas->RoundRect(target.Left, target.Top, target.Right, target.Bottom,
                           int(int64_t(c.corner_width) * Rect.Width() / w),
                           int(int64_t(c.corner_height) * Rect.Height() / h));
        break;
      case MetafileCommand::kGraphic: ACanvas->StretchDraw(target, c.graphic.get()); break;
      case MetafileCommand::kBitmap:
        ACanvas->DrawBitmap(target, *c.bitmap, c.source, c.transparent);
        break;
      case MetafileCommand::kPixel:
        // A pixel whose mapped rectangle collapsed still sets one pixel; scaled up, it fills the
        // whole mapped block.
        for (int y = target.Top; y < std::max(target.Bottom, target.Top + 1); ++y)
          for (int x = target.Left; x < std::max(target.Right, target.Left + 1); ++x)
            ACanvas->SetPixel(x, y, c.color);
        break;
    }
  }
  ACanvas->Pen = pen;
  ACanvas->Brush = brush;
  ACanvas->Font = font;
  ACanvas->CopyMode = copy_mode;
}

TMetafileCanvas::TMetafileCanvas(TMetafile* Metafile, HDC /*ReferenceDevice*/)
    : TCanvas(nullptr), metafile_(Metafile) {}

TMetafileCanvas::~TMetafileCanvas() {
  if (metafile_ == nullptr) return;
  // The metafile must still be alive here; the move replaces every earlier command.
  metafile_->commands_ = std::move(recording_);
  metafile_->Changed(metafile_);
}

// Overwrites whatever pen, brush, font and copy mode the caller put in Command with the canvas's
// current ones.
void TMetafileCanvas::Record(MetafileCommand Command) {
  Command.pen = Pen;
  Command.brush = Brush;
  Command.font = Font;
  Command.copy_mode = CopyMode;
  recording_.push_back(std::make_shared<const MetafileCommand>(std::move(Command)));
}

void TMetafileCanvas::FillRect(const TRect& Rect) {
  MetafileCommand c;
  c.kind = MetafileCommand::kFill;
  c.rect = Rect;
  Record(std::move(c));
}

// Rectangles are stored with zero corners and ellipses with corners as large as the shape, so
// playback needs only RoundRect.
void TMetafileCanvas::Rectangle(int X1, int Y1, int X2, int Y2) { RoundRect(X1, Y1, X2, Y2, 0, 0); }

void TMetafileCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int Width3, int Height3) {
  MetafileCommand c;
  c.kind = MetafileCommand::kShape;
  c.rect = ::Rect(X1, Y1, X2, Y2);
  c.corner_width = Width3;
  c.corner_height = Height3;
  Record(std::move(c));
}

void TMetafileCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  RoundRect(X1, Y1, X2, Y2, X2 - X1, Y2 - Y1);
}

void TMetafileCanvas::Draw(int X, int Y, TGraphic* Graphic) {
  if (Graphic == nullptr || Graphic->Empty()) return;
  // Draw becomes a stretch to the graphic's current size, which is fixed at recording time.
  StretchDraw(::Rect(X, Y, X + Graphic->Width(), Y + Graphic->Height()), Graphic);
}

void TMetafileCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic) {
  if (Graphic == nullptr) return;
  MetafileCommand c;
  c.kind = MetafileCommand::kGraphic;
  c.rect = Rect;
  // NewEmpty plus Assign keeps the recorded copy in the source's own class.
  std::unique_ptr<TGraphic> copy = Graphic->NewEmpty();
  copy->Assign(Graphic);
  c.graphic = std::move(copy);
  Record(std::move(c));
}

void TMetafileCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
  // Only a canvas backed by a bitmap can be recorded; any other source canvas records nothing.
  if (Canvas == nullptr || Canvas->Bitmap() == nullptr) return;
  DrawBitmap(Dest, *Canvas->Bitmap(), Source);
}

void TMetafileCanvas::SetPixel(int X, int Y, TColor Color) {
  MetafileCommand c;
  c.kind = MetafileCommand::kPixel;
  c.rect = ::Rect(X, Y, X + 1, Y + 1);
  c.color = Color;
  Record(std::move(c));
}

void TMetafileCanvas::DrawBitmap(const TRect& DestRect, const TBitmap& Source,
                                 const TRect& SourceRect, TColor TransparentColor) {
  MetafileCommand c;
  c.kind = MetafileCommand::kBitmap;
  c.rect = DestRect;
  c.source = SourceRect;
  c.transparent = TransparentColor;
  auto copy = std::make_shared<TBitmap>();
  copy->Assign(const_cast<TBitmap*>(&Source));
  c.bitmap = std::move(copy);
  Record(std::move(c));
}
