// TMetafile: a picture kept as a list of drawing commands, recorded through
// a TMetafileCanvas and played back onto any canvas, scaled from the
// metafile's Width x Height to the target rectangle. Metafiles live in
// memory only: reading or writing them as files is refused.
// Why it is here: the GIF library's frames import any graphic, a metafile
// with what it leaves unpainted as transparency (gif/gif_import.cpp, tested
// there); no command or window of the program records metafiles.
// Thread rule: a metafile is used by one thread at a time.
#pragma once

#include <memory>
#include <vector>

#include "platform/canvas.h"
#include "platform/graphic.h"

namespace platform_detail {
struct MetafileCommand;
}

class TMetafile : public TGraphic {
 public:
  TMetafile();
  ~TMetafile() override;

  std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TMetafile>(); }
  // From a metafile: shares its commands. Null: clears.
  void Assign(TPersistent* Source) override;

  int GetWidth() override { return width_; }
  int GetHeight() override { return height_; }
  void SetWidth(int Value) override;
  void SetHeight(int Value) override;
  // Empty until something was recorded.
  bool GetEmpty() override { return commands_.empty(); }
  bool Enhanced = true;

  void Draw(TCanvas* ACanvas, const TRect& Rect) override;
  // EInvalidGraphic "Metafile is not valid": no file format is read.
  void LoadFromStream(TStream* Stream) override;
  // EInvalidGraphicOperation: no file format is written.
  void SaveToStream(TStream* Stream) override;
  void Clear();

 private:
  friend class TMetafileCanvas;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::shared_ptr<const platform_detail::MetafileCommand>> commands_;
};

// Records what is drawn on it into a metafile. The recording replaces the
// metafile's commands when the canvas is destroyed.
class TMetafileCanvas : public TCanvas {
 public:
  TMetafileCanvas(TMetafile* Metafile, HDC ReferenceDevice);
  ~TMetafileCanvas() override;

  void FillRect(const TRect& Rect) override;
  void Rectangle(int X1, int Y1, int X2, int Y2) override;
  void RoundRect(int X1, int Y1, int X2, int Y2, int Width3, int Height3) override;
  void Ellipse(int X1, int Y1, int X2, int Y2) override;
  void Draw(int X, int Y, TGraphic* Graphic) override;
  void StretchDraw(const TRect& Rect, TGraphic* Graphic) override;
  void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) override;
  void SetPixel(int X, int Y, TColor Color) override;
  void DrawBitmap(const TRect& DestRect, const TBitmap& Source, const TRect& SourceRect,
                  TColor TransparentColor = clNone) override;

 private:
  void Record(platform_detail::MetafileCommand Command);
  TMetafile* metafile_;
  std::vector<std::shared_ptr<const platform_detail::MetafileCommand>> recording_;
};
