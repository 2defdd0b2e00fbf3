// Exchange of GIF images with the clipboard: the screen bitmap in the platform's bitmap formats,
// and the GIF file itself under the "GIF Image" format.
#include <cstring>

#include "gif/gif_image.h"
#include "gif/gif_messages.h"
#include "platform/bitmap.h"
#include "platform/clipboard.h"
#include "platform/gif_exception.h"
#include "platform/stream.h"

// An empty image puts nothing on the clipboard. Otherwise the screen bitmap's own clipboard save
// gets format, data and palette first. Then the whole GIF file is added as a second entry under
// the GIF clipboard format.
void TGIFImage::SaveToClipboardFormat(TClipboardFormat& format, THandle& data,
                                      HPALETTE& palette) {
  if (GetEmpty()) return;
  ScreenBitmap()->SaveToClipboardFormat(format, data, palette);

  TMemoryStream gif;
  SaveToStream(&gif);
  // The global block is sized to exactly the serialised file. A failed allocation raises
  // kMsgClipboardStoreFailed before anything is copied.
  const THandle block = GlobalAlloc(GHND, static_cast<size_t>(gif.Size()));
  if (block == 0) throw GIFException(kMsgClipboardStoreFailed);
  std::memcpy(GlobalLock(block), gif.Memory(), static_cast<size_t>(gif.Size()));
  GlobalUnlock(block);
  // When SetClipboardData succeeds, the clipboard holds the block. Only on failure is it freed
  // here, before raising.
  if (SetClipboardData(GIFClipboardFormat(), block) == 0) {
    GlobalFree(block);
    throw GIFException(kMsgClipboardStoreFailed);
  }
}

void TGIFImage::LoadFromClipboardFormat(TClipboardFormat format, THandle data,
                                        HPALETTE palette) {
  // Without a handle, the current clipboard data for the requested format is fetched.
  if (data == 0) data = GetClipboardData(format);
  // The locked bytes (GlobalSize of them) are copied and unlocked before parsing, so the lock is
  // not held if LoadFromStream raises. The position goes back to 0 because WriteBuffer left it at
  // the end.
  if (data != 0 && format == GIFClipboardFormat()) {
    const void* bytes = GlobalLock(data);
    if (bytes == nullptr) throw GIFException(kMsgUnsupportedClipboardFormat);
    TMemoryStream gif;
    gif.WriteBuffer(bytes, static_cast<int64_t>(GlobalSize(data)));
    GlobalUnlock(data);
    gif.SetPosition(0);
    LoadFromStream(&gif);
    return;
  }
  // Bitmap formats are loaded into a temporary TBitmap, and Assign converts it into this image.
  if (data != 0 && (format == CF_BITMAP || format == CF_DIB)) {
    TBitmap bitmap;
    bitmap.LoadFromClipboardFormat(format, data, palette);
    Assign(&bitmap);
    return;
  }
  // Any other format, and a null handle, end here.
  throw GIFException(kMsgUnsupportedClipboardFormat);
}
