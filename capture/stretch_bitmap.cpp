#include "capture/stretch_bitmap.h"

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/dc.h"

namespace {

// Deletes a memory device context on every way out.
class TMemoryDC {
 public:
  TMemoryDC() : dc_(CheckGdiHandle(CreateCompatibleDC(nullptr))) {}
  ~TMemoryDC() { DeleteDC(dc_); }
  TMemoryDC(const TMemoryDC&) = delete;
  TMemoryDC& operator=(const TMemoryDC&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};

}  // namespace

void StretchBitmap(TBitmap& bitmap, int width, int height) {
  TBitmap copy;
  copy.Assign(&bitmap);
  copy.SetSize(width, height);

  TMemoryDC source;
  TMemoryDC target;
  const HGDIOBJ old_source = SelectObject(source.Get(), bitmap.Handle());
  const HGDIOBJ old_target = SelectObject(target.Get(), copy.Handle());
  SetStretchBltMode(target.Get(), HALFTONE);
  StretchBlt(target.Get(), 0, 0, width, height, source.Get(), 0, 0, bitmap.Width(), bitmap.Height(), SRCCOPY);
  SelectObject(target.Get(), old_target);
  SelectObject(source.Get(), old_source);
  bitmap.Assign(&copy);
}
