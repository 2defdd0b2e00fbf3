// Device contexts and the blits between them, in the manner of the
// platform's graphics interface: memory contexts with a bitmap selected,
// text and background colours for monochrome conversions, stretch modes
// (HALFTONE resamples by area averaging; the others take the nearest
// pixel), raster operations (see canvas.h), masked blits.
// A monochrome source blitted onto colour takes the destination's text
// colour for 0 bits and its background colour for 1 bits; a colour source
// blitted onto monochrome gives 1 where it matches the source context's
// background colour, else 0.
// Thread rule: a context is used by one thread at a time.
#pragma once

#include <cstdint>

#include "platform/gdi.h"
#include "platform/palette.h"
#include "platform/types.h"

class TBitmap;

enum TGdiObjectType { OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_PAL = 5, OBJ_FONT = 6,
                      OBJ_BITMAP = 7, OBJ_MEMDC = 10 };
// Type of a live handle; 0 for null or deleted handles.
int GetObjectType(HGDIOBJ Object);

// A memory context compatible with DC (null: the screen), with a 1 x 1
// monochrome bitmap selected. Free it with DeleteDC.
HDC CreateCompatibleDC(HDC DC);
bool DeleteDC(HDC DC);
// Selects a bitmap or palette into a memory context; answers the previous
// object of that kind, or null when refused.
HGDIOBJ SelectObject(HDC DC, HGDIOBJ Object);

// A bitmap in the format of the bitmap selected into DC (monochrome for a
// fresh memory context; the display's format for the screen).
HBITMAP CreateCompatibleBitmap(HDC DC, int Width, int Height);
// A bitmap of Bits per pixel (1: monochrome). Bits, when given, holds rows
// top-down, each padded to 2 bytes.
HBITMAP CreateBitmap(int Width, int Height, unsigned Planes, unsigned BitCount,
                     const void* Bits);
// The TBitmap behind a bitmap handle (null for a dead handle).
TBitmap* BitmapOfHandle(HBITMAP Bitmap);

TColor SetTextColor(HDC DC, TColor Color);
TColor SetBkColor(HDC DC, TColor Color);

enum TStretchMode { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4,
                    STRETCH_ANDSCANS = 1, STRETCH_ORSCANS = 2, STRETCH_DELETESCANS = 3,
                    STRETCH_HALFTONE = 4 };
int SetStretchBltMode(HDC DC, int Mode);

// Copies and combines rectangles between contexts. Answer false when a
// context is dead or has no bitmap.
bool BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int SourceX, int SourceY,
            uint32_t Rop);
bool StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int SourceX,
                int SourceY, int SourceWidth, int SourceHeight, uint32_t Rop);

// Where Mask holds 1 the foreground operation (low 3 bytes of Rop4)
// applies, where it holds 0 the background one (high byte as a ternary
// code). Without a mask, the foreground operation applies everywhere.
constexpr uint32_t MAKEROP4(uint32_t Fore, uint32_t Back) {
  return ((Back << 8) & 0xFF000000u) | Fore;
}
bool MaskBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int SourceX,
             int SourceY, HBITMAP Mask, int MaskX, int MaskY, uint32_t Rop4);

// Copies up to Count entries of the colour table of the bitmap selected
// into DC, from Start; answers the number copied (0 for true-colour
// bitmaps).
unsigned GetDIBColorTable(HDC DC, unsigned Start, unsigned Count, TRGBQuad* Colors);
