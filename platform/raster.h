// The pixel engine behind the canvas and the device-context blits: fills,
// and copies between bitmaps with raster operations, stretching by nearest
// pixel or by area averaging (HALFTONE). Internal to the platform layer.
#pragma once

#include <cstdint>

#include "platform/bitmap.h"

namespace platform_detail {

// Stretch modes of a device context.
constexpr int kStretchBlackOnWhite = 1;
constexpr int kStretchWhiteOnBlack = 2;
constexpr int kStretchColorOnColor = 3;
constexpr int kStretchHalftone = 4;

// Combines pattern P, source S and destination D (0x00RRGGBB-style values,
// only the low 24 bits matter) by the raster operation's truth table.
uint32_t ApplyRop(uint32_t Rop, uint32_t P, uint32_t S, uint32_t D);

struct BlitColors {
  TColor brush = clWhite;          // the pattern P
  TColor dest_text = clBlack;      // monochrome source bit 0 becomes this
  TColor dest_background = clWhite;  // monochrome source bit 1 becomes this
  TColor source_background = clWhite;  // colour source pixels of this colour
                                       // become 1 in a monochrome destination
};

// Copies SourceRect of Source into DestRect of Dest (stretched when the
// sizes differ) through Rop, clipped to both bitmaps. Pixels of
// TransparentColor in the source (unless clNone) are left out.
void Blit(BitmapImage& Dest, const TRect& DestRect, const BitmapImage* Source,
          const TRect& SourceRect, uint32_t Rop, const BlitColors& Colors, int StretchMode,
          TColor TransparentColor = clNone);

// Like Blit at equal sizes, but where Mask (monochrome, read at MaskOrigin
// and on) holds 1 the foreground operation applies, else the background one.
void MaskedBlit(BitmapImage& Dest, const TRect& DestRect, const BitmapImage* Source,
                TPoint SourceOrigin, const BitmapImage& Mask, TPoint MaskOrigin,
                uint32_t ForegroundRop, uint32_t BackgroundRop, const BlitColors& Colors);

// Fills Rect (clipped) with Color through Rop (PATCOPY: plain fill).
void FillArea(BitmapImage& Dest, const TRect& Rect, TColor Color, uint32_t Rop = 0x00F00021);

// Writes Color at (X, Y) of a bitmap of any format (clipped).
void PutPixel(BitmapImage& Dest, int X, int Y, TColor Color);

}  // namespace platform_detail

namespace platform_detail {

struct ShapeStyle {
  bool pen = true;
  TColor pen_color = clBlack;
  int pen_width = 1;
  bool fill = true;
  TColor fill_color = clWhite;
};

// Draws a rectangle with corners rounded by a CornerWidth x CornerHeight
// ellipse (0: square corners; the bounds' size: an ellipse), clipped.
void DrawRoundedShape(BitmapImage& Dest, const TRect& Bounds, int CornerWidth, int CornerHeight,
                      const ShapeStyle& Style);

}  // namespace platform_detail
