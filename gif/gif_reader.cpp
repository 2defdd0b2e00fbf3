// The reading flow: an image, its frames one after the other, and the
// extensions and image of each frame. Block layouts are read by the blocks
// themselves (header, descriptor, tables, extensions, trailer).
#include "gif/gif_reader.h"

#include <cstring>

#include "gif/gif_image.h"
#include "gif/gif_messages.h"
#include "gif/gif_stream_io.h"
#include "gif/gif_sub_image.h"
#include "platform/buffered_read_stream.h"
#include "platform/gif_exception.h"

namespace {

// Index of the first byte that is not 0 in bytes[0, count), or count.
int64_t FirstNonZero(const uint8_t* bytes, int64_t count) {
  int64_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    if (word != 0) break;
  }
  while (i < count && bytes[i] == 0) ++i;
  return i;
}

// Next byte that is not 0 (zero bytes between blocks are padding); false at
// the end of the stream. Padding is passed in blocks: a file may hold
// gigabytes of it.
bool NextBlockByte(TStream* stream, uint8_t& byte) {
  if (!gif_io::TryReadByte(stream, byte)) return false;
  if (byte != 0) return true;
  uint8_t chunk[16384];
  for (;;) {
    const int64_t got = stream->Read(chunk, sizeof chunk);
    if (got <= 0) return false;
    const int64_t at = FirstNonZero(chunk, got);
    if (at < got) {
      byte = chunk[at];
      stream->Seek(at + 1 - got, soCurrent);
      return true;
    }
  }
}

uint8_t PercentOf(TStream* stream) {
  const int64_t size = stream->Size();
  if (size <= 0) return 100;
  const int64_t percent = (stream->Position() * 100 + size / 2) / size;
  return static_cast<uint8_t>(percent > 100 ? 100 : percent);
}

}  // namespace

void TGIFImage::LoadFromStream(TStream* stream) {
  Progress(this, psStarting, 0, false, TRect{}, kMsgLoading);
  try {
    ResetToEmpty();
    const int64_t start = stream->Position();
    try {
      // The blocks are read a byte or a few at a time: through a buffer.
      TBufferedReadStream buffered(stream);
      ScreenHeader->ReadFrom(&buffered);
      Frames->ReadFrom(&buffered, nullptr);
      TGIFTrailer trailer(this);
      trailer.ReadFrom(&buffered);
      buffered.Release();
    } catch (...) {
      stream->SetPosition(start);
      throw;
    }
  } catch (...) {
    Progress(this, psEnding, 0, true, TRect{}, kMsgLoading);
    throw;
  }
  Progress(this, psEnding, 100, true, TRect{}, kMsgLoading);
}

void TGIFImageList::ReadFrom(TStream* stream, TGIFItem* /*parent*/) {
  // The frames already held count against the memory budget too.
  int64_t budgetLeft = GIFLoadMemoryBudget;
  for (int i = 0; i < ItemCount(); ++i) budgetLeft -= Frame(i)->PixelsSize;
  uint8_t byte = 0;
  if (!NextBlockByte(stream, byte)) return;
  while (byte != kTrailer) {
    stream->Seek(-1, soCurrent);
    if (byte != kExtensionIntroducer && byte != kImageSeparator) {
      // The trailer check reads this byte again and reports it too.
      ReportWarning(1, kMsgUnknownBlockType);
      return;
    }
    auto* frame = new TGIFSubImage(OwnerImage);
    try {
      frame->ReadFrame(stream, budgetLeft);
    } catch (...) {
      delete frame;
      throw;
    }
    Append(frame);
    if (OwnerImage != nullptr && OwnerImage->OnFrameLoaded) {
      const int64_t held = frame->PixelsSize;
      OwnerImage->OnFrameLoaded(frame);
      budgetLeft += held - frame->PixelsSize;  // released pixels may be taken again
    }
    if (OwnerImage != nullptr)
      OwnerImage->Progress(this, psRunning, PercentOf(stream), false, TRect{}, kMsgLoading);
    if (!NextBlockByte(stream, byte)) return;
  }
  stream->Seek(-1, soCurrent);
}

void TGIFSubImage::ReadFrom(TStream* stream) {
  int64_t budgetLeft = GIFLoadMemoryBudget;
  ReadFrame(stream, budgetLeft);
}

void TGIFSubImage::ReadFrame(TStream* stream, int64_t& budgetLeft) {
  ResetFrame();
  ExtensionBlocks->ReadFrom(stream, this);
  uint8_t next = 0;
  if (!gif_io::TryReadByte(stream, next)) return;
  stream->Seek(-1, soCurrent);
  // Extensions followed by the trailer (or padding) make a frame without image.
  if (next == kTrailer || next == 0) return;
  ReadDescriptor(stream);
  DecodePixels(this, stream, budgetLeft);
  if (RenderOnLoad) RenderedBitmap();
}
