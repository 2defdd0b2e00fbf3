// Handles to drawing objects (palettes, bitmaps, device contexts) in the
// manner of the platform's graphics interface: plain pointers that may be
// null ("no handle"), created by the Create* calls, owned by whoever
// created them and released with DeleteObject. Stock objects are shared
// and never deleted. A handle that was already deleted is recognised and
// refused (DeleteObject answers false, queries answer 0), never touched.
// Thread rule: the handle table is locked; one object is used by one
// thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "platform/exceptions.h"

namespace platform_detail {
struct GdiObject {
  virtual ~GdiObject() = default;
  bool stock = false;
};
struct PaletteObject;
struct BitmapObject;
struct DeviceContext;

// Adds a new object to the table of live handles.
void RegisterGdiObject(GdiObject* object);
// True when the handle is live (created and not yet deleted).
bool IsLiveGdiObject(const GdiObject* object);
}  // namespace platform_detail

using HGDIOBJ = platform_detail::GdiObject*;
using HPALETTE = platform_detail::PaletteObject*;
using HBITMAP = platform_detail::BitmapObject*;
using HDC = platform_detail::DeviceContext*;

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
