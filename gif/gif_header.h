// TGIFHeader: the signature, logical screen descriptor and global colour table of an image.
#pragma once

#include <memory>

#include "gif/gif_color_map.h"
#include "gif/gif_item.h"
#include "gif/gif_types.h"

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
