// The objects behind the handles of gdi.h and the table that maps handle
// values to them. Internal to the platform layer.
// Thread rule: the table is locked; an object found in it is used by one
// thread at a time.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdi.h"
#include "platform/types.h"

namespace platform_detail {

struct GdiObject {
  virtual ~GdiObject() = default;
  HGDIOBJ handle = nullptr;  // this object's own handle value
  bool stock = false;
};

struct PaletteObject : GdiObject {
  std::vector<TPaletteEntry> entries;
};

// A bitmap handle. It either belongs to a TBitmap (TBitmap::Handle), which
// then owns and deletes it, or owns a TBitmap of its own (CreateBitmap,
// CreateCompatibleBitmap, a released handle). `bitmap` is whichever it is.
struct BitmapObject : GdiObject {
  TBitmap* bitmap = nullptr;
  std::unique_ptr<TBitmap> own;
  ~BitmapObject() override;
};

struct DeviceContext : GdiObject {
  bool is_screen = false;
  HBITMAP selected = nullptr;  // memory contexts: the bitmap drawn on
  HPALETTE palette = nullptr;  // selected palette (not owned)
  TColor text_color = 0x000000;
  TColor background_color = 0xFFFFFF;
  int stretch_mode = 1;  // BLACKONWHITE
  bool owned_by_canvas = false;
  // The bitmap drawn on, or null (screen contexts, dead selections).
  TBitmap* Target() const;
};

// Puts an object in the table and answers its new handle value.
HGDIOBJ RegisterGdiObject(std::unique_ptr<GdiObject> Object);
// The live object of a handle, or null.
GdiObject* FindGdiObject(HGDIOBJ Handle);

template <class Object>
Object* Find(HGDIOBJ Handle) {
  return dynamic_cast<Object*>(FindGdiObject(Handle));
}
inline PaletteObject* FindPalette(HPALETTE Handle) { return Find<PaletteObject>(Handle); }
inline BitmapObject* FindBitmap(HBITMAP Handle) { return Find<BitmapObject>(Handle); }
inline DeviceContext* FindContext(HDC Handle) { return Find<DeviceContext>(Handle); }

template <class HandleType, class Object>
HandleType Register(std::unique_ptr<Object> object) {
  return static_cast<HandleType>(RegisterGdiObject(std::move(object)));
}

// The 1 x 1 monochrome bitmap every new memory context starts with.
HBITMAP StockBitmap();

}  // namespace platform_detail
