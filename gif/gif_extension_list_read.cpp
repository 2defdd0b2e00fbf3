// Reading the extensions that precede a frame's image.
#include "gif/gif_extensions.h"
#include "gif/gif_list.h"
#include "gif/gif_messages.h"
#include "gif/gif_registries.h"
#include "gif/gif_stream_io.h"
#include "gif/gif_sub_image.h"
#include "platform/gif_exception.h"

void TGIFExtensionList::ReadFrom(TStream* stream, TGIFItem* parent) {
  auto* frame = dynamic_cast<TGIFSubImage*>(parent);
  uint8_t b = 0;
  // An empty stream adds nothing, and running out of bytes later returns without stepping back.
  if (!gif_io::TryReadByte(stream, b)) return;
  while (b != kImageSeparator && b != kTrailer) {
    if (b != kExtensionIntroducer) {
      ReportWarning(1, kMsgInvalidIntroducer);
      break;
    }
    TGIFExtensionClassRef cls = ClassForStream(stream);
    if (cls == nullptr) throw GIFException(kMsgUnknownExtension);
    stream->Seek(-1, soCurrent);
    TGIFExtension* extension = cls->Create(frame);
    // With no frame as parent, the constructor gave the extension no image, so it takes the list's
    // image.
    if (frame == nullptr) extension->OwnerImage = OwnerImage;
    try {
      extension->ReadFrom(stream);
    } catch (...) {
      // A block that fails to read is freed here, because the list owns only the blocks appended
      // to it.
      delete extension;
      throw;
    }
    Append(extension);
    if (!gif_io::TryReadByte(stream, b)) return;
  }
  // Steps back so the separator, the trailer or the stray byte stays unread in the stream.
  stream->Seek(-1, soCurrent);
}
