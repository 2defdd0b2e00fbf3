// TGIFHeader: the signature, logical screen descriptor and global colour table of an image.
#pragma once

#include <memory>

#include "gif/gif_color_map.h"
#include "gif/gif_item.h"
#include "gif/gif_types.h"

// The screen descriptor's flags for a file without a global table: the colour
// resolution bits from `resolution` and the size bits from `depth` (the
// deepest frame table's bits).
uint8_t ScreenFlagsWithoutTable(int resolution, int depth);

// Writes the 13 header bytes: "GIF87a" or "GIF89a" and the screen descriptor
// (the global table, when flagged, follows them).
void WriteScreenHeader(TStream* stream, TGIFFormatVersion version, const TGIFScreenDescriptor& screen);

class TGIFHeader : public TGIFItem {
 public:
  explicit TGIFHeader(TGIFImage* owner);
  ~TGIFHeader() override;

  // From another header: the global table and all seven descriptor bytes. From a colour
  // table: an emptied header that takes the table. Others go to the base.
  void Assign(TPersistent* source) override;

  // Writes "GIF", the version the image needs, the descriptor and the global table. An image
  // without frames raises "Unsupported GIF version" and nothing is written.
  void WriteTo(TStream* stream) override;
  // Reads the signature (also when it starts 4 bytes late), the descriptor and the global
  // table; "Invalid GIF signature" when "GIF" is found in neither place.
  void ReadFrom(TStream* stream) override;

  // Recomputes ScreenFlags from the tables of the image.
  void UpdateScreenFlags();
  // Empties the global table and zeroes the descriptor.
  void Reset();

  TGIFScreenDescriptor ScreenDescriptor;
  std::unique_ptr<TGIFGlobalColorMap> GlobalColorMap;  // owned
};
