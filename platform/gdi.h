// Handles to drawing objects (palettes, bitmaps, device contexts) in the
// manner of the platform's graphics interface: opaque values that may be
// null ("no handle"), created by the Create* calls, owned by whoever
// created them and released with DeleteObject. Stock objects are shared
// and never deleted. Handle values are never reused, so a handle that was
// already deleted is recognised and refused (DeleteObject answers false,
// queries answer 0).
// Thread rule: the handle table is locked; one object is used by one
// thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "platform/exceptions.h"
#include "platform/types.h"

class TBitmap;

// One entry of a logical palette.
struct TPaletteEntry {
  uint8_t peRed = 0;
  uint8_t peGreen = 0;
  uint8_t peBlue = 0;
  uint8_t peFlags = 0;
  friend bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};

// Handles are numbers that are never reused, typed by the kind of object
// they stand for; they are never dereferenced. The objects live in a table
// inside the platform layer (device_context.h).
namespace platform_detail {
struct GdiHandle {};
struct PaletteHandle : GdiHandle {};
struct BitmapHandle : GdiHandle {};
struct DcHandle : GdiHandle {};
}  // namespace platform_detail

using HGDIOBJ = platform_detail::GdiHandle*;
using HPALETTE = platform_detail::PaletteHandle*;
using HBITMAP = platform_detail::BitmapHandle*;
using HDC = platform_detail::DcHandle*;

// Frees a handle made by a Create* call. Stock objects and dead handles are
// left alone (answers false).
bool DeleteObject(HGDIOBJ Object);

enum TStockObject { DEFAULT_PALETTE = 15 };
// The shared stock object; never delete it.
HGDIOBJ GetStockObject(int Which);

// The last error code of the calling thread (errno values; 0 = none).
int GetLastError();
void SetLastError(int Code);

// Answers Handle unchanged when it is not null. Null raises EOutOfResources
// with the system's text for the thread's last error code, or
// "Out of system resources" when there is no code or no text for it.
template <class Handle>
Handle CheckGdiHandle(Handle Value);

namespace platform_detail {
[[noreturn]] void RaiseLastGdiError();
}

template <class Handle>
Handle CheckGdiHandle(Handle Value) {
  if (Value == Handle{}) platform_detail::RaiseLastGdiError();
  return Value;
}

// The display: the screen is true colour, 32 bits a pixel in one plane.
// Tests may pretend otherwise with SetDisplayBitsPerPixel.
enum TDeviceCap { BITSPIXEL = 12, PLANES = 14, NUMCOLORS = 24, RASTERCAPS = 38, SIZEPALETTE = 104 };
constexpr int RC_PALETTE = 0x0100;
int DisplayBitsPerPixel();
void SetDisplayBitsPerPixel(int Bits);

// Screen device context: GetDC(nullptr) answers a context for the screen
// (never null); ReleaseDC is then required and answers 1.
HDC GetDC(void* Window);
int ReleaseDC(void* Window, HDC DC);
// Device capabilities of a context; memory contexts answer the display's.
int GetDeviceCaps(HDC DC, int Index);
