/*
 * Maps extension labels and 11-byte application identities to the classes that read those blocks,
 * through two registries built on first access and freed together. Lookups scan from the newest
 * entry back, so a later registration for the same key wins. ClassForStream peeks at the label
 * after a 0x21, asks the label registry, lets each class narrow itself through ResolveClass, and
 * then restores the stream position so the chosen class reads the block from the start.
 */
#include "gif/gif_registries.h"

#include <cstring>
#include <memory>

#include "gif/gif_stream_io.h"

namespace {
// Null until ExtensionRegistry or AppExtensionRegistry first runs, and again after
// FreeGIFRegistries; the next access then rebuilds the default entries.
std::unique_ptr<TExtensionList> gExtensionRegistry;
std::unique_ptr<TAppExtensionList> gAppExtensionRegistry;
}  // namespace

TExtensionList::TExtensionList() {
  RegisterLabel(kLabelPlainText, &TGIFTextExtension::ClassInfo);
  RegisterLabel(kLabelGraphicControl, &TGIFGraphicControlExtension::ClassInfo);
  RegisterLabel(kLabelComment, &TGIFCommentExtension::ClassInfo);
  RegisterLabel(kLabelApplication, &TGIFApplicationExtension::ClassInfo);
}

void TExtensionList::RegisterLabel(uint8_t label, TGIFExtensionClassRef cls) {
  Entries.emplace_back(label, cls);
}

TGIFExtensionClassRef TExtensionList::FindByLabel(uint8_t label) const {
  for (auto it = Entries.rbegin(); it != Entries.rend(); ++it)
    if (it->first == label) return it->second;
  return nullptr;
}

TAppExtensionList::TAppExtensionList() {
  RegisterIdentity(MakeApplicationId("NETSCAPE2.0"), &TGIFAppExtNSLoop::ClassInfo);
  RegisterIdentity(MakeApplicationId("ANIMEXTS1.0"), &TGIFAppExtNSLoop::ClassInfo);
}

void TAppExtensionList::RegisterIdentity(const TGIFApplicationId& identity,
                                         TGIFExtensionClassRef cls) {
  Entries.emplace_back(identity, cls);
}

TGIFExtensionClassRef TAppExtensionList::FindByIdentity(const uint8_t identity[11]) const {
  for (auto it = Entries.rbegin(); it != Entries.rend(); ++it)
    if (std::memcmp(it->first.data(), identity, 11) == 0) return it->second;
  return nullptr;
}

TExtensionList& ExtensionRegistry() {
  if (!gExtensionRegistry) gExtensionRegistry = std::make_unique<TExtensionList>();
  return *gExtensionRegistry;
}

TAppExtensionList& AppExtensionRegistry() {
  if (!gAppExtensionRegistry) gAppExtensionRegistry = std::make_unique<TAppExtensionList>();
  return *gAppExtensionRegistry;
}

void FreeGIFRegistries() {
  gExtensionRegistry.reset();
  gAppExtensionRegistry.reset();
}

TGIFExtensionClassRef ClassForStream(TStream* stream) {
  const int64_t start = stream->Position();
  uint8_t label = 0;
  TGIFExtensionClassRef cls = nullptr;
  if (gif_io::TryReadByte(stream, label)) {
    cls = ExtensionRegistry().FindByLabel(label);
    while (cls != nullptr) {
      // ResolveClass may read further bytes; a class answering itself ends the loop, so the result
      // is the first fixed point of the chain.
      TGIFExtensionClassRef next = cls->ResolveClass(cls, stream);
      if (next == cls) break;
      cls = next;
    }
  }
  // The position is restored even when the label could not be read or no class matched.
  stream->SetPosition(start);
  return cls;
}
