/*
 * Colour tables are kept as packed red, green, blue byte triples in a buffer that Reserve grows.
 * Edits and imports call the virtual MapChanged so that the owner drops palettes cached from the
 * table. OrderByUse is shared by both table kinds: it gets per-entry pixel counts from
 * BuildUsageCounts, reorders the entries, and rewrites pixels through RemapPixels. The global
 * table applies these to every frame of the header's image whose active table it is; a local table
 * applies them to its own frame.
 */
#include "gif/gif_color_map.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "gif/gif_extensions.h"
#include "gif/gif_header.h"
#include "gif/gif_image.h"
#include "gif/gif_messages.h"
#include "gif/gif_stream_io.h"
#include "gif/gif_sub_image.h"
#include "platform/bitmap.h"
#include "platform/dc.h"
#include "platform/gif_exception.h"

// Only frees memory. The subclass destructors add the MapChanged call.
TGIFColorMap::~TGIFColorMap() { EmptyMap(); }

void TGIFColorMap::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TGIFColorMap*>(source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  // Assigning to itself returns early, because EmptyMap would otherwise free the source entries
  // before they are copied.
  if (other == this) return;
  EmptyMap();
  Allocated = other->Allocated;
  EntryCount = other->EntryCount;
  SortedByUse = other->SortedByUse;
  if (Allocated > 0) {
    // The copy keeps the source's capacity. Bytes past EntryCount are zero because make_unique
    // value-initialises the array.
    Entries = std::make_unique<uint8_t[]>(static_cast<size_t>(Allocated) * 3);
    std::memcpy(Entries.get(), other->Entries.get(), static_cast<size_t>(EntryCount) * 3);
  }
  MapChanged();
}

int TGIFColorMap::AppendColor(TColor color) {
  if (EntryCount >= kMaxEntries) throw GIFException(kMsgColorTableOverflow);
  // Reserve grows the capacity when needed, for example from 16 to 32 when appending entry 17.
  Reserve(EntryCount + 1);
  uint8_t* entry = Entries.get() + EntryCount * 3;
  entry[0] = GetRValue(color);
  entry[1] = GetGValue(color);
  entry[2] = GetBValue(color);
  const int index = EntryCount++;
  // A new entry has no use count yet, so the order by use no longer holds.
  SortedByUse = false;
  MapChanged();
  return index;
}

int TGIFColorMap::FindColor(TColor color) const {
  const uint8_t r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  auto matches = [&](int i) {
    const uint8_t* e = Entries.get() + i * 3;
    return e[0] == r && e[1] == g && e[2] == b;
  };
  // Sorted by use, the first match is the most used of the duplicates. Otherwise the highest index
  // wins.
  if (SortedByUse) {
    for (int i = 0; i < EntryCount; ++i)
      if (matches(i)) return i;
  } else {
    for (int i = EntryCount - 1; i >= 0; --i)
      if (matches(i)) return i;
  }
  return -1;
}

int TGIFColorMap::FindOrAppendColor(TColor color) {
  const int index = FindColor(color);
  return index >= 0 ? index : AppendColor(color);
}

void TGIFColorMap::RemoveColor(int index) {
  if (index < 0 || index >= EntryCount) throw GIFException(kMsgInvalidColorIndex);
  uint8_t* e = Entries.get();
  // Shifts the later entries down one slot. With 5 entries and index 1, the 3 entries at 2..4 (9
  // bytes) move to 1..3.
  std::memmove(e + index * 3, e + (index + 1) * 3,
               static_cast<size_t>(EntryCount - index - 1) * 3);
  --EntryCount;
  SortedByUse = false;
  MapChanged();
}

TColor TGIFColorMap::ColorAt(int index) {
  if (index < 0 || index >= EntryCount) {
    ReportWarning(1, kMsgInvalidColorIndex);
    if (EntryCount == 0) throw GIFException(kMsgColorTableEmpty);
    index = 0;
  }
  return EntryToColor(Entries.get() + index * 3);
}

void TGIFColorMap::SetColorAt(int index, TColor color) {
  if (index < 0 || index >= EntryCount) throw GIFException(kMsgInvalidColorIndex);
  uint8_t* e = Entries.get() + index * 3;
  e[0] = GetRValue(color);
  e[1] = GetGValue(color);
  e[2] = GetBValue(color);
  MapChanged();
}

void TGIFColorMap::EmptyMap() {
  Entries.reset();
  EntryCount = 0;
  Allocated = 0;
  SortedByUse = false;
}

void TGIFColorMap::Reserve(int n) {
  // Capacity examples: n=10 gives 16, n=17 gives (17+31)/32*32 = 32, n=33 gives 64, and n=250 is
  // capped at 256. Only EntryCount entries are copied; the rest are zero.
  if (n < Allocated) return;
  const int capacity = n <= 16 ? 16 : std::min(kMaxEntries, (n + 31) / 32 * 32);
  auto grown = std::make_unique<uint8_t[]>(static_cast<size_t>(capacity) * 3);
  if (Entries) std::memcpy(grown.get(), Entries.get(), static_cast<size_t>(EntryCount) * 3);
  Entries = std::move(grown);
  Allocated = capacity;
}

void TGIFColorMap::ImportFromPalette(HPALETTE palette) {
  EmptyMap();
  TPaletteEntry entries[kMaxEntries];
  // A null palette, or one with no entries, leaves the table empty and returns without calling
  // MapChanged.
  const unsigned count = palette ? GetPaletteEntries(palette, 0, kMaxEntries, entries) : 0;
  if (count == 0) return;
  Reserve(static_cast<int>(count));
  for (unsigned i = 0; i < count; ++i) {
    uint8_t* e = Entries.get() + i * 3;
    e[0] = entries[i].peRed;
    e[1] = entries[i].peGreen;
    e[2] = entries[i].peBlue;
  }
  EntryCount = static_cast<int>(count);
  MapChanged();
}

void TGIFColorMap::ImportFromRGBQuads(const TRGBQuad* table, int count) {
  EmptyMap();
  // At most 256 entries are taken. A null table or a count of 0 or less leaves the table empty.
  count = std::min(count, kMaxEntries);
  if (count <= 0 || table == nullptr) return;
  Reserve(count);
  for (int i = 0; i < count; ++i) {
    uint8_t* e = Entries.get() + i * 3;
    e[0] = table[i].rgbRed;
    e[1] = table[i].rgbGreen;
    e[2] = table[i].rgbBlue;
  }
  EntryCount = count;
  MapChanged();
}

void TGIFColorMap::ImportColours(const TPaletteColours& colours, int size) {
  EmptyMap();
  // The size is the larger of the request and the palette's count, capped at 256. For example, 5
  // colours with size 16 give 16 entries, of which the last 11 are black.
  size = std::min(std::max(size, colours.Count), kMaxEntries);
  if (size <= 0) return;
  Reserve(size);
  std::fill(Entries.get(), Entries.get() + size * 3, uint8_t{0});
  for (int i = 0; i < std::min(colours.Count, size); ++i) {
    uint8_t* e = Entries.get() + i * 3;
    e[0] = colours.Entries[i].peRed;
    e[1] = colours.Entries[i].peGreen;
    e[2] = colours.Entries[i].peBlue;
  }
  EntryCount = size;
  MapChanged();
}

void TGIFColorMap::ImportFromDIBSection(HDC dc) {
  TRGBQuad quads[kMaxEntries];
  int count = static_cast<int>(GetDIBColorTable(dc, 0, kMaxEntries, quads));
  ImportFromRGBQuads(quads, count);
  // Called again here because ImportFromRGBQuads returns early, without MapChanged, when the
  // bitmap has no colour table.
  MapChanged();
}

HPALETTE TGIFColorMap::CreatePaletteHandle() const {
  if (EntryCount == 0) return nullptr;
  auto log = std::make_unique<TLogPalette>();
  log->palVersion = 0x300;
  log->palNumEntries = static_cast<uint16_t>(EntryCount);
  for (int i = 0; i < EntryCount; ++i) {
    const uint8_t* e = Entries.get() + i * 3;
    log->palPalEntry[i] = TPaletteEntry{e[0], e[1], e[2], PC_NOCOLLAPSE};
  }
  return CreatePalette(log.get());
}

int TGIFColorMap::DepthBits() const {
  if (EntryCount == 0) return 0;
  // Examples: 1 entry needs 1 bit, 5 entries need 3 (8 >= 5), and 256 entries need 8.
  int bits = 1;
  while ((1 << bits) < EntryCount) ++bits;
  return bits;
}

void TGIFColorMap::WriteTable(TStream* stream) const {
  if (EntryCount == 0) return;
  // With 5 entries, 8 entries (24 bytes) are written. The last 3 come from the zeroed buffer, so
  // they are black.
  const int padded = 1 << DepthBits();
  uint8_t buffer[kMaxEntries * 3] = {};
  std::memcpy(buffer, Entries.get(), static_cast<size_t>(EntryCount) * 3);
  stream->WriteBuffer(buffer, padded * 3);
}

void TGIFColorMap::ReadTable(TStream* stream, int n) {
  EmptyMap();
  // n is clamped to 0..256. A short stream makes ReadExact raise after EmptyMap has already
  // cleared the table.
  n = std::clamp(n, 0, kMaxEntries);
  if (n == 0) return;
  Reserve(n);
  gif_io::ReadExact(stream, Entries.get(), static_cast<int64_t>(n) * 3);
  EntryCount = n;
}

bool TGIFColorMap::OrderByUse() {
  if (EntryCount <= 1) return false;
  // The flag is set even when nothing changes and false is returned.
  SortedByUse = true;
  std::vector<TColorUsage> usage = BuildUsageCounts();
  // A stable sort keeps the original order among entries with equal counts.
  std::stable_sort(usage.begin(), usage.end(),
                   [](const TColorUsage& a, const TColorUsage& b) { return a.Count > b.Count; });
  bool unchanged = true;
  for (int i = 0; i < static_cast<int>(usage.size()); ++i)
    if (usage[i].Index != i) unchanged = false;
  if (unchanged) return false;

  uint8_t map[256];
  // Starts from the identity map, so pixel values beyond EntryCount are left as they are.
  std::iota(map, map + 256, 0);
  // Example: counts {2, 5, 0} sort to entries 1, 0, 2, giving map[1]=0, map[0]=1, map[2]=2.
  for (int i = 0; i < static_cast<int>(usage.size()); ++i)
    map[usage[i].Index] = static_cast<uint8_t>(i);
  RemapPixels(map);

  auto reordered = std::make_unique<uint8_t[]>(static_cast<size_t>(Allocated) * 3);
  int used = EntryCount;
  for (int i = 0; i < EntryCount; ++i) {
    std::memcpy(reordered.get() + i * 3, Entries.get() + usage[i].Index * 3, 3);
    // After the descending sort, the first zero count marks where the unused tail starts. In the
    // example, EntryCount becomes 2.
    if (usage[i].Count == 0 && used == EntryCount) used = i;
  }
  Entries = std::move(reordered);
  EntryCount = used;
  MapChanged();
  return true;
}

// ---- Global table ----

TGIFGlobalColorMap::~TGIFGlobalColorMap() {
  // Lets the owning image drop its cached palette as the table goes away.
  EmptyMap();
  MapChanged();
}

void TGIFGlobalColorMap::ReportWarning(int severity, const std::string& message) {
  // Warnings are dropped when the header has no owning image.
  TGIFImage* image = OwnerHeader ? OwnerHeader->OwnerImage : nullptr;
  if (image != nullptr) image->ReportWarning(this, severity, message);
}

namespace {
// Frames whose active table is another table, such as their own local one, are skipped.
template <typename Fn>
void ForEachFrameUsing(TGIFColorMap* map, TGIFImage* image, Fn&& fn) {
  if (image == nullptr) return;
  for (int i = 0; i < image->Frames->ItemCount(); ++i) {
    TGIFSubImage* frame = image->Frames->Frame(i);
    if (frame->ActiveColorMap() == map) fn(frame);
  }
}

void CountPixels(const TGIFSubImage* frame, std::vector<TColorUsage>& usage) {
  const int64_t size = frame->Pixels ? frame->PixelsSize : 0;
  const uint8_t* p = frame->Pixels.get();
  for (int64_t i = 0; i < size; ++i)
    if (p[i] < usage.size()) ++usage[p[i]].Count;
}

void RemapFrame(TGIFSubImage* frame, const uint8_t map[256]) {
  const int64_t size = frame->Pixels ? frame->PixelsSize : 0;
  uint8_t* p = frame->Pixels.get();
  for (int64_t i = 0; i < size; ++i) p[i] = map[p[i]];
  // The transparent index goes through the same map, so it keeps naming the same colour.
  if (frame->HasTransparency && frame->ControlExtension != nullptr)
    frame->ControlExtension->SetTransparentIndex(
        map[frame->ControlExtension->TransparentIndex()]);
}

std::vector<TColorUsage> EmptyUsage(int count) {
  std::vector<TColorUsage> usage(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) usage[i].Index = i;
  return usage;
}
}  // namespace

// Counts are summed over every frame of the image that uses this table.
std::vector<TColorUsage> TGIFGlobalColorMap::BuildUsageCounts() {
  std::vector<TColorUsage> usage = EmptyUsage(EntryCount);
  ForEachFrameUsing(this, OwnerHeader ? OwnerHeader->OwnerImage : nullptr,
                    [&](TGIFSubImage* frame) { CountPixels(frame, usage); });
  return usage;
}

void TGIFGlobalColorMap::RemapPixels(const uint8_t map[256]) {
  ForEachFrameUsing(this, OwnerHeader ? OwnerHeader->OwnerImage : nullptr,
                    [&](TGIFSubImage* frame) { RemapFrame(frame, map); });
}

bool TGIFGlobalColorMap::OptimizeOrder() {
  TGIFImage* image = OwnerHeader ? OwnerHeader->OwnerImage : nullptr;
  // With no owning image or no frames there is nothing to count, so the order is left unchanged.
  if (image == nullptr || image->Frames->ItemCount() == 0) return false;
  return OrderByUse();
}

void TGIFGlobalColorMap::MapChanged() {
  TGIFImage* image = OwnerHeader ? OwnerHeader->OwnerImage : nullptr;
  if (image != nullptr) image->SetPalette(nullptr);
}

// ---- Local table ----

TGIFLocalColorMap::~TGIFLocalColorMap() {
  EmptyMap();
  MapChanged();
}

void TGIFLocalColorMap::ReportWarning(int severity, const std::string& message) {
  // Warnings are dropped when the owning frame has no image.
  TGIFImage* image = OwnerFrame ? OwnerFrame->OwnerImage : nullptr;
  if (image != nullptr) image->ReportWarning(this, severity, message);
}

std::vector<TColorUsage> TGIFLocalColorMap::BuildUsageCounts() {
  std::vector<TColorUsage> usage = EmptyUsage(EntryCount);
  // Only the owning frame's pixels are counted; without a frame, every count stays 0.
  if (OwnerFrame != nullptr) CountPixels(OwnerFrame, usage);
  return usage;
}

void TGIFLocalColorMap::RemapPixels(const uint8_t map[256]) {
  if (OwnerFrame != nullptr) RemapFrame(OwnerFrame, map);
}

bool TGIFLocalColorMap::OptimizeOrder() { return OrderByUse(); }

void TGIFLocalColorMap::MapChanged() {
  if (OwnerFrame != nullptr) OwnerFrame->SetFramePalette(nullptr);
}
