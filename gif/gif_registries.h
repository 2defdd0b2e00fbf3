// The two registries the reader resolves extension classes with: extension label to class,
// and 11-byte application identity to class. Each is made on first use and freed by
// FreeGIFRegistries at unit shutdown. Searches run from the last registered entry back, so a
// later registration overrides an earlier one. Used from the GUI thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "gif/gif_app_extensions.h"
#include "gif/gif_extensions.h"

class TExtensionList {
 public:
  // Registers text, graphic control, comment and application classes, in that order.
  TExtensionList();
  void RegisterLabel(uint8_t label, TGIFExtensionClassRef cls);
  TGIFExtensionClassRef FindByLabel(uint8_t label) const;

 private:
  std::vector<std::pair<uint8_t, TGIFExtensionClassRef>> Entries;
};

class TAppExtensionList {
 public:
  // Registers "NETSCAPE2.0" and then "ANIMEXTS1.0", both to TGIFAppExtNSLoop.
  TAppExtensionList();
  void RegisterIdentity(const TGIFApplicationId& identity, TGIFExtensionClassRef cls);
  // Compares all 11 bytes exactly.
  TGIFExtensionClassRef FindByIdentity(const uint8_t identity[11]) const;

 private:
  std::vector<std::pair<TGIFApplicationId, TGIFExtensionClassRef>> Entries;
};

TExtensionList& ExtensionRegistry();
TAppExtensionList& AppExtensionRegistry();
void FreeGIFRegistries();

// Reads the label after a 0x21 and answers the class that reads the block, refined by each
// class's ResolveClass until one answers itself; none when the label is unregistered or the
// bytes run out. The stream is put back just after the 0x21.
TGIFExtensionClassRef ClassForStream(TStream* stream);
