// Reads arbitrary bytes as an .ico file, then draws the icon and asks for
// its handles, as the frame import does.
#include <cstddef>
#include <cstdint>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "platform/icon.h"
#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream stream;
  stream.WriteBuffer(data, int64_t(size));
  stream.SetPosition(0);
  TIcon icon;
  try {
    icon.LoadFromStream(&stream);
  } catch (const Exception&) {
    return 0;
  }
  TBitmap target(icon.Width(), icon.Height(), pf24bit);
  target.Canvas()->Draw(0, 0, &icon);
  TIconInfo info;
  if (GetIconInfo(icon.Handle(), &info)) {
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
  }
  return 0;
}
