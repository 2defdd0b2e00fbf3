// Colour tables of at most 256 (red, green, blue) entries: the abstract TGIFColorMap with its
// operations, the global table (owned by the header) and a frame's local table.
//
// Invariants: 0 <= EntryCount <= Allocated <= 256; Allocated is 0, 16 or a multiple of 32.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "colour/palettes.h"
#include "platform/gdi.h"
#include "platform/palette.h"
#include "platform/persistent.h"
#include "platform/stream.h"
#include "platform/types.h"

class TGIFHeader;
class TGIFSubImage;

struct TColorUsage {
  int Index = 0;
  int64_t Count = 0;
};

class TGIFColorMap : public TPersistent {
 public:
  static constexpr int kMaxEntries = 256;

  TGIFColorMap() = default;
  ~TGIFColorMap() override;
  TGIFColorMap(const TGIFColorMap&) = delete;
  TGIFColorMap& operator=(const TGIFColorMap&) = delete;

  // Copies another table (entries, count, capacity and sort flag); others go to the base.
  void Assign(TPersistent* source) override;

  virtual void ReportWarning(int severity, const std::string& message) = 0;
  // One (entry, use count) pair per entry, counted over the pixels of the frames that use it.
  virtual std::vector<TColorUsage> BuildUsageCounts() = 0;
  // Rewrites those pixels (and their transparent indices) through an old-to-new index map.
  virtual void RemapPixels(const uint8_t map[256]) = 0;
  // Orders the entries by decreasing use and drops unused ones; answers whether it changed.
  virtual bool OptimizeOrder() = 0;
  // Drops palettes cached from this table.
  virtual void MapChanged() = 0;

  // Appends a colour (duplicates allowed); answers its index. "Color table overflow" when
  // the table already holds 256 entries.
  int AppendColor(TColor color);
  // Exact match of red, green, blue: the first match when SortedByUse, else the last; -1.
  int FindColor(TColor color) const;
  int FindOrAppendColor(TColor color);
  // "Invalid color index" outside 0..EntryCount-1.
  void RemoveColor(int index);
  // Entry index; out of range warns "Invalid color index" and answers entry 0, or raises
  // "Color table is empty" when there is none.
  TColor ColorAt(int index);
  void SetColorAt(int index, TColor color);
  // Frees the entries; does not call MapChanged.
  void EmptyMap();
  // Makes room for n entries: 16 when n <= 16, else n rounded up to 32, at most 256.
  void Reserve(int n);

  void ImportFromPalette(HPALETTE palette);
  void ImportFromRGBQuads(const TRGBQuad* table, int count);
  // The palette's colours, then black up to `size` entries (at most 256).
  void ImportColours(const TPaletteColours& colours, int size);
  // The colour table of the bitmap selected into dc.
  void ImportFromDIBSection(HDC dc);
  // A new logical palette of the entries (PC_NOCOLLAPSE), owned by the caller; null when empty.
  HPALETTE CreatePaletteHandle() const;
  // Bits needed to index the entries: 0 when empty, else the smallest n >= 1 with 2^n >= count.
  int DepthBits() const;

  // Writes the entries, padded with black up to 2^DepthBits entries; nothing when empty.
  void WriteTable(TStream* stream) const;
  // Empties the table and reads exactly n entries ("Premature end of data"); no MapChanged.
  void ReadTable(TStream* stream, int n);

  int EntryCount = 0;
  int Allocated = 0;
  bool SortedByUse = false;
  std::unique_ptr<uint8_t[]> Entries;  // Allocated x 3 bytes: red, green, blue

 protected:
  // The shared ordering step of OptimizeOrder over BuildUsageCounts and RemapPixels.
  bool OrderByUse();
};

class TGIFGlobalColorMap : public TGIFColorMap {
 public:
  explicit TGIFGlobalColorMap(TGIFHeader* owner) : OwnerHeader(owner) {}
  ~TGIFGlobalColorMap() override;

  void ReportWarning(int severity, const std::string& message) override;
  std::vector<TColorUsage> BuildUsageCounts() override;
  void RemapPixels(const uint8_t map[256]) override;
  bool OptimizeOrder() override;
  // Drops the image's cached palette.
  void MapChanged() override;

  TGIFHeader* OwnerHeader;  // not owned
};

class TGIFLocalColorMap : public TGIFColorMap {
 public:
  explicit TGIFLocalColorMap(TGIFSubImage* owner) : OwnerFrame(owner) {}
  ~TGIFLocalColorMap() override;

  void ReportWarning(int severity, const std::string& message) override;
  std::vector<TColorUsage> BuildUsageCounts() override;
  void RemapPixels(const uint8_t map[256]) override;
  bool OptimizeOrder() override;
  // Drops the frame's cached palette.
  void MapChanged() override;

  TGIFSubImage* OwnerFrame;  // not owned
};

// Colour conversions: an entry takes red, green, blue from bits 0-7, 8-15, 16-23.
inline TColor EntryToColor(const uint8_t* rgb) {
  return TColor(rgb[0]) | (TColor(rgb[1]) << 8) | (TColor(rgb[2]) << 16);
}
