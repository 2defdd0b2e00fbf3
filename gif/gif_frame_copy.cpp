// Copying one frame into another: every part becomes the copy's own object, so changing or
// freeing either frame leaves the other as it was.
#include <cstring>

#include "gif/gif_extensions.h"
#include "gif/gif_sub_image.h"
#include "platform/bitmap.h"
#include "platform/stream.h"

namespace {
// Recreates the source's extensions as the target's own by writing and reading them back.
void CopyExtensions(TGIFSubImage* source, TGIFSubImage* target) {
  if (source->ExtensionBlocks->ItemCount() == 0) return;
  TMemoryStream buffer;
  source->ExtensionBlocks->WriteTo(&buffer);
  buffer.SetPosition(0);
  target->ExtensionBlocks->ReadFrom(&buffer, target);
}
}  // namespace

void TGIFSubImage::CopyFrame(TGIFSubImage* source) {
  ResetFrame();
  if (source->IsEmptyFrame()) {
    // A frame of extensions only (a trailing comment, a loop block) keeps them in the copy.
    CopyExtensions(source, this);
    return;
  }
  Descriptor = source->Descriptor;
  HasTransparency = source->HasTransparency;
  AllocatePixels();
  if (Pixels && source->Pixels)
    std::memcpy(Pixels.get(), source->Pixels.get(),
                static_cast<size_t>(std::min(PixelsSize, source->PixelsSize)));
  LocalColorMap->Assign(source->LocalColorMap.get());
  CopyExtensions(source, this);
  if (source->FrameBitmap) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Assign(source->FrameBitmap.get());
    FrameBitmap = std::move(bitmap);
  }
}
