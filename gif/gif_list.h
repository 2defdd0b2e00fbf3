// Owning, ordered lists of GIF items: the frames of an image and the extensions of a frame.
// An item freed directly removes itself from its list, so freeing through the list and
// freeing the item are both safe.
#pragma once

#include <string>
#include <vector>

#include "gif/gif_item.h"
#include "platform/persistent.h"
#include "platform/stream.h"

class TGIFImage;
class TGIFSubImage;
class TGIFExtension;

class TGIFList : public TPersistent {
 public:
  explicit TGIFList(TGIFImage* owner) : OwnerImage(owner) {}
  ~TGIFList() override;  // frees every item
  TGIFList(const TGIFList&) = delete;
  TGIFList& operator=(const TGIFList&) = delete;

  TGIFItem* ItemAt(int index) const { return Items.at(static_cast<size_t>(index)); }
  int ItemCount() const { return static_cast<int>(Items.size()); }
  // Takes ownership; answers the item's index.
  int Append(TGIFItem* item);
  // Removes the item at index, then frees it.
  void FreeAt(int index);
  // Removes the item without freeing it; answers its old index or -1.
  int Detach(TGIFItem* item);
  void FreeAll();

  // Warnings reach the owner image with this list as sender.
  virtual void ReportWarning(int severity, const std::string& message);
  // Writes every item in list order.
  virtual void WriteTo(TStream* stream);
  virtual void ReadFrom(TStream* stream, TGIFItem* parent) = 0;

  TGIFImage* OwnerImage;  // not owned

 protected:
  std::vector<TGIFItem*> Items;  // owned
};

// The frames of an image.
class TGIFImageList : public TGIFList {
 public:
  using TGIFList::TGIFList;
  TGIFSubImage* Frame(int index) const;
  // Reads frames until the trailer (the image reading flow).
  void ReadFrom(TStream* stream, TGIFItem* parent) override;
};

// The extensions that precede a frame's image.
class TGIFExtensionList : public TGIFList {
 public:
  using TGIFList::TGIFList;
  TGIFExtension* Extension(int index) const;
  // Reads the extensions that precede an image; parent is the frame (a TGIFSubImage).
  void ReadFrom(TStream* stream, TGIFItem* parent) override;
};
