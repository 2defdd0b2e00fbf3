// TGIFItem: base of every object that occupies a place in a GIF stream (header, frames,
// extensions, trailer). It knows its image (not owned), the GIF version it needs, and how to
// write and read itself.
#pragma once

#include <string>

#include "gif/gif_types.h"
#include "platform/persistent.h"
#include "platform/stream.h"

class TGIFImage;

class TGIFItem : public TPersistent {
 public:
  explicit TGIFItem(TGIFImage* owner) : OwnerImage(owner) {}

  // The version this item needs; fv87a unless a subclass says otherwise.
  virtual TGIFFormatVersion RequiredVersion();
  // Hands a warning to the owner image with this item as sender; silent without an image.
  virtual void ReportWarning(int severity, const std::string& message);
  virtual void WriteTo(TStream* stream) = 0;
  virtual void ReadFrom(TStream* stream) = 0;
  // Creates (or truncates) the file and writes this item into it.
  virtual void WriteToFile(const std::string& fileName);
  // Opens the file for reading (others may read but not write) and reads this item.
  virtual void ReadFromFile(const std::string& fileName);

  TGIFImage* OwnerImage;  // not owned
};

// The trailer byte; made only for the length of a write or read.
class TGIFTrailer : public TGIFItem {
 public:
  using TGIFItem::TGIFItem;
  void WriteTo(TStream* stream) override;
  // Reads one byte; a byte other than 0x3B is reported as "Invalid Image trailer". The end of
  // the stream is accepted silently.
  void ReadFrom(TStream* stream) override;
};
