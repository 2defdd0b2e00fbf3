/*
 * Writes and reads the signature, the logical screen descriptor and the global colour table.
 * WriteTo first recomputes ScreenFlags from the image's tables, then writes the thirteen header
 * bytes, then the table when it is flagged. ReadFrom accepts the signature at the start or four
 * bytes in, then reads the descriptor and, when flagged, the table.
 */
#include "gif/gif_header.h"

#include <cctype>
#include <cstring>

#include "gif/gif_image.h"
#include "gif/gif_messages.h"
#include "gif/gif_stream_io.h"
#include "platform/gif_exception.h"

uint8_t ScreenFlagsWithoutTable(int resolution, int depth) {
  // Resolution goes to bits 4-6 and depth minus one to bits 0-2. Resolution 7 and depth 8 give
  // 0x77; depth 0 wraps to size bits 7.
  return static_cast<uint8_t>(((resolution * 16) & 0x70) | ((depth - 1) & 0x07));
}

void WriteScreenHeader(TStream* stream, TGIFFormatVersion version, const TGIFScreenDescriptor& screen) {
  uint8_t bytes[13];
  std::memcpy(bytes, version == fv89a ? "GIF89a" : "GIF87a", 6);
  gif_io::PutU16(bytes + 6, screen.LogicalWidth);
  gif_io::PutU16(bytes + 8, screen.LogicalHeight);
  bytes[10] = screen.ScreenFlags;
  bytes[11] = screen.BackgroundIndex;
  bytes[12] = screen.PixelAspect;
  stream->WriteBuffer(bytes, sizeof bytes);
}

TGIFHeader::TGIFHeader(TGIFImage* owner)
    : TGIFItem(owner), GlobalColorMap(std::make_unique<TGIFGlobalColorMap>(this)) {}

TGIFHeader::~TGIFHeader() { GlobalColorMap.reset(); }

void TGIFHeader::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TGIFHeader*>(source)) {
    if (other == this) return;
    GlobalColorMap->Assign(other->GlobalColorMap.get());
    ScreenDescriptor = other->ScreenDescriptor;
    return;
  }
  if (auto* map = dynamic_cast<TGIFColorMap*>(source)) {
    // A colour table source zeroes the descriptor before the table is taken.
    Reset();
    GlobalColorMap->Assign(map);
    return;
  }
  TGIFItem::Assign(source);
}

void TGIFHeader::Reset() {
  GlobalColorMap->EmptyMap();
  ScreenDescriptor = TGIFScreenDescriptor{};
}

void TGIFHeader::UpdateScreenFlags() {
  const TGIFColorMap& table = *GlobalColorMap;
  // Without an owner image, the global table alone gives the depth, and the resolution is that
  // depth minus one.
  const int resolution = OwnerImage ? OwnerImage->MaxColorResolution() : table.DepthBits() - 1;
  const int depth = OwnerImage ? OwnerImage->MaxDepthBits() : table.DepthBits();
  if (table.EntryCount == 0) {
    ScreenDescriptor.ScreenFlags = ScreenFlagsWithoutTable(resolution, depth);
    return;
  }
  uint8_t flags = static_cast<uint8_t>((resolution * 16) & 0x70);
  flags |= kScreenHasGlobalTable;
  if (table.SortedByUse) flags |= kScreenSorted;
  // The size bits follow the global table itself, while the resolution follows the deepest table
  // of the image.
  flags |= static_cast<uint8_t>((table.DepthBits() - 1) & 0x07);
  ScreenDescriptor.ScreenFlags = flags;
}

void TGIFHeader::WriteTo(TStream* stream) {
  const TGIFFormatVersion version = OwnerImage ? OwnerImage->RequiredVersion() : fvUnknown;
  // Raised before anything reaches the stream; an image without frames has no version.
  if (version == fvUnknown) throw GIFException(kMsgUnsupportedVersion);
  UpdateScreenFlags();
  WriteScreenHeader(stream, version, ScreenDescriptor);
  if (ScreenDescriptor.ScreenFlags & kScreenHasGlobalTable) GlobalColorMap->WriteTable(stream);
}

namespace {
bool StartsWithGIF(const uint8_t* b) {
  // toupper lets a lowercase signature pass.
  return std::toupper(b[0]) == 'G' && std::toupper(b[1]) == 'I' && std::toupper(b[2]) == 'F';
}
}  // namespace

void TGIFHeader::ReadFrom(TStream* stream) {
  const int64_t start = stream->Position();
  uint8_t signature[6];
  gif_io::ReadExact(stream, signature, 6);
  if (!StartsWithGIF(signature)) {
    // Some files carry four foreign bytes before the signature.
    stream->SetPosition(start + 4);
    gif_io::ReadExact(stream, signature, 6);
    if (!StartsWithGIF(signature)) throw GIFException(kMsgInvalidSignature);
  }
  uint8_t d[7];
  gif_io::ReadExact(stream, d, 7);
  ScreenDescriptor.LogicalWidth = gif_io::GetU16(d);
  ScreenDescriptor.LogicalHeight = gif_io::GetU16(d + 2);
  ScreenDescriptor.ScreenFlags = d[4];
  ScreenDescriptor.BackgroundIndex = d[5];
  ScreenDescriptor.PixelAspect = d[6];
  if (ScreenDescriptor.ScreenFlags & kScreenHasGlobalTable) {
    // The table holds 2 << n entries: size bits 0 give 2, and 7 give 256.
    GlobalColorMap->ReadTable(stream, 2 << (ScreenDescriptor.ScreenFlags & 0x07));
    // Kept so that writing the table back keeps its flag.
    GlobalColorMap->SortedByUse = (ScreenDescriptor.ScreenFlags & kScreenSorted) != 0;
  } else {
    // Leaves no entries from an earlier read when the new descriptor has no table.
    GlobalColorMap->EmptyMap();
  }
}
