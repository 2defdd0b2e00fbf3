/*
 * Keeps a list's items in a vector it owns. Append answers the new index, FreeAt unlinks an item
 * before deleting it, and Detach only unlinks. FreeAll empties the vector before deleting
 * anything. The frame and extension lists cast ItemAt's result to their own item type.
 */
#include "gif/gif_list.h"

#include <algorithm>

#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_sub_image.h"

TGIFList::~TGIFList() { FreeAll(); }

int TGIFList::Append(TGIFItem* item) {
  Items.push_back(item);
  return ItemCount() - 1;
}

void TGIFList::FreeAt(int index) {
  TGIFItem* item = Items.at(static_cast<size_t>(index));
  // Erased before the delete, so an item whose destructor detaches itself is no longer found, and
  // Detach answers -1.
  Items.erase(Items.begin() + index);
  delete item;
}

int TGIFList::Detach(TGIFItem* item) {
  const auto it = std::find(Items.begin(), Items.end(), item);
  if (it == Items.end()) return -1;
  const int index = static_cast<int>(it - Items.begin());
  Items.erase(it);
  return index;
}

void TGIFList::FreeAll() {
  // Taken out of the list first: an item that detaches itself when freed
  // then finds an empty list, and no erase moves the rest.
  std::vector<TGIFItem*> items;
  items.swap(Items);
  for (TGIFItem* item : items) delete item;
}

void TGIFList::ReportWarning(int severity, const std::string& message) {
  if (OwnerImage != nullptr) OwnerImage->ReportWarning(this, severity, message);
}

void TGIFList::WriteTo(TStream* stream) {
  for (TGIFItem* item : Items) item->WriteTo(stream);
}

// Unchecked static_cast: the item at this index must be a frame. at() throws on an index out of
// range.
TGIFSubImage* TGIFImageList::Frame(int index) const {
  return static_cast<TGIFSubImage*>(ItemAt(index));
}

TGIFExtension* TGIFExtensionList::Extension(int index) const {
  return static_cast<TGIFExtension*>(ItemAt(index));
}
