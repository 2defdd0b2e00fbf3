// TCanvas: the drawing surface of a TBitmap. Pen, brush, font colour, copy
// mode; fills, rectangles, drawing graphics plain or stretched, copying
// rectangles between canvases. Every operation is clipped to the bitmap.
// Thread rule: a canvas is used by the thread that uses its bitmap.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/gdi.h"
#include "platform/types.h"

class TBitmap;
class TGraphic;

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross,
                   bsDiagCross };

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

struct TFont {
  TColor Color = clBlack;
  int Size = 8;
  std::string Name = "Sans Serif";
};

// Raster operations: how source (S), destination (D) and brush pattern (P)
// combine, bit by bit. The third byte is the truth table indexed by
// P*4 + S*2 + D.
using TCopyMode = uint32_t;
constexpr uint32_t SRCCOPY = 0x00CC0020;      // S
constexpr uint32_t SRCPAINT = 0x00EE0086;     // S | D
constexpr uint32_t SRCAND = 0x008800C6;       // S & D
constexpr uint32_t SRCINVERT = 0x00660046;    // S ^ D
constexpr uint32_t SRCERASE = 0x00440328;     // S & ~D
constexpr uint32_t NOTSRCCOPY = 0x00330008;   // ~S
constexpr uint32_t NOTSRCERASE = 0x001100A6;  // ~(S | D)
constexpr uint32_t MERGECOPY = 0x00C000CA;    // S & P
constexpr uint32_t MERGEPAINT = 0x00BB0226;   // ~S | D
constexpr uint32_t PATCOPY = 0x00F00021;      // P
constexpr uint32_t PATPAINT = 0x00FB0A09;     // P | ~S | D
constexpr uint32_t PATINVERT = 0x005A0049;    // P ^ D
constexpr uint32_t DSTINVERT = 0x00550009;    // ~D
constexpr uint32_t BLACKNESS = 0x00000042;    // 0
constexpr uint32_t WHITENESS = 0x00FF0062;    // 1
constexpr TCopyMode cmSrcCopy = SRCCOPY, cmSrcPaint = SRCPAINT, cmSrcAnd = SRCAND,
                    cmSrcInvert = SRCINVERT, cmSrcErase = SRCERASE, cmNotSrcCopy = NOTSRCCOPY,
                    cmNotSrcErase = NOTSRCERASE, cmMergeCopy = MERGECOPY,
                    cmMergePaint = MERGEPAINT, cmPatCopy = PATCOPY, cmPatPaint = PATPAINT,
                    cmPatInvert = PATINVERT, cmDstInvert = DSTINVERT, cmBlackness = BLACKNESS,
                    cmWhiteness = WHITENESS;

class TCanvas : public TObject {
 public:
  // A canvas drawing on Owner. A canvas without a bitmap draws nothing
  // (recording canvases derive from it).
  explicit TCanvas(TBitmap* Owner);
  ~TCanvas() override;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen Pen;
  TBrush Brush;
  TFont Font;
  TCopyMode CopyMode = SRCCOPY;
  TNotifyEvent OnChange;

  TBitmap* Bitmap() const { return bitmap_; }
  // The whole bitmap.
  TRect ClipRect() const;

  // The device context of this canvas (a memory context with the bitmap
  // selected), owned by the canvas: never delete it.
  HDC Handle();

  // Fills Rect with the brush (nothing with bsClear).
  virtual void FillRect(const TRect& Rect);
  // Outline with the pen, inside with the brush. The outline runs through
  // the centres of the edge pixels (right and bottom edges excluded, so
  // Rect(0, 0, 10, 10) outlines pixels 0 and 9); a pen of width w covers
  // the pixels whose centres lie less than w/2 from it.
  virtual void Rectangle(int X1, int Y1, int X2, int Y2);
  // The same with corners rounded by an ellipse of Width3 x Height3.
  virtual void RoundRect(int X1, int Y1, int X2, int Y2, int Width3, int Height3);
  virtual void Ellipse(int X1, int Y1, int X2, int Y2);
  // Draws Graphic at its own size with its top-left corner at (X, Y).
  virtual void Draw(int X, int Y, TGraphic* Graphic);
  // Draws Graphic stretched into Rect.
  virtual void StretchDraw(const TRect& Rect, TGraphic* Graphic);
  // Copies Source rectangle of Canvas into Dest of this canvas, stretched,
  // through CopyMode.
  virtual void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);

  TColor Pixel(int X, int Y) const;
  virtual void SetPixel(int X, int Y, TColor Color);

  // Blits Source's SourceRect into DestRect (stretched to nearest pixels)
  // through CopyMode. Pixels of TransparentColor (unless clNone) are left out.
  virtual void DrawBitmap(const TRect& DestRect, const TBitmap& Source, const TRect& SourceRect,
                          TColor TransparentColor = clNone);

  // Raises OnChange, then the bitmap's change notification (drawing calls
  // it; blits through device contexts too).
  void Changed();

  // Serialises drawing between threads that share a canvas.
  void Lock() { lock_.lock(); }
  void Unlock() { lock_.unlock(); }

 private:
  void Shape(const TRect& Bounds, int CornerWidth, int CornerHeight);
  TBitmap* bitmap_;
  HDC handle_ = nullptr;
  std::recursive_mutex lock_;
};
