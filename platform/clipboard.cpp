/*
 * Keeps one process-wide, mutex-guarded state holding the registered format names, numbered memory
 * blocks and the clipboard's format-to-handle table. Every public function holds the lock for its
 * whole body. A clipboard entry is either a block handle or a bitmap or palette GDI handle.
 * Replacing an entry and emptying the clipboard both go through ReleaseData, which erases the
 * block or deletes the GDI object.
 */
#include "platform/clipboard.h"

#include <map>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/gdi.h"

namespace {

struct ClipboardState {
  std::mutex lock;
  std::map<std::string, TClipboardFormat> formats;
  // Registered numbers run upward from 0xC000; 0xFFFF is never handed out.
  TClipboardFormat next_format = 0xC000;
  std::unordered_map<THandle, std::vector<uint8_t>> blocks;
  // Block handles step by 4 from here and are never reused, so a freed handle stays dead.
  THandle next_block = 0x40000;
  std::map<TClipboardFormat, THandle> data;
  bool open = false;
};

ClipboardState& State() {
  // Allocated once and never destroyed, so calls made during static destruction still find it.
  static auto* state = new ClipboardState();
  return *state;
}

// Frees what the clipboard owns for one format. Called with the lock held.
void ReleaseData(ClipboardState& state, TClipboardFormat format, THandle data) {
  if (format == CF_BITMAP || format == CF_PALETTE) {
    DeleteObject(reinterpret_cast<HGDIOBJ>(data));
  } else {
    state.blocks.erase(data);
  }
}

}  // namespace

TClipboardFormat RegisterClipboardFormat(const std::string& Name) {
  if (Name.empty()) return 0;
  ClipboardState& state = State();
  std::lock_guard guard(state.lock);
  auto it = state.formats.find(Name);
  if (it != state.formats.end()) return it->second;
  // The last number given is 0xFFFE. After that, new names get 0, while names already registered
  // still get theirs.
  if (state.next_format == 0xFFFF) return 0;
  TClipboardFormat format = state.next_format++;
  state.formats.emplace(Name, format);
  return format;
}

std::string GetClipboardFormatName(TClipboardFormat Format) {
  ClipboardState& state = State();
  std::lock_guard guard(state.lock);
  // Formats are keyed by name, so finding a name from its number is a linear scan.
  for (const auto& [name, format] : state.formats) {
    if (format == Format) return name;
  }
  return "";
}

THandle GlobalAlloc(unsigned /*Flags*/, size_t Bytes) {
  ClipboardState& state = State();
  std::lock_guard guard(state.lock);
  THandle handle = state.next_block;
  try {
    state.blocks.emplace(handle, std::vector<uint8_t>(Bytes, 0));
  } catch (const std::bad_alloc&) {
    // On failure next_block stays unchanged and the caller gets 0.
    return 0;
  }
  state.next_block += 4;
  return handle;
}

void* GlobalLock(THandle Block) {
  ClipboardState& state = State();
  std::lock_guard guard(state.lock);
  auto it = state.blocks.find(Block);
  if (it == state.blocks.end()) return nullptr;
  // A zero-sized block still answers a valid address.
  return it->second.empty() ? static_cast<void*>(&it->second) : it->second.data();
}

bool GlobalUnlock(THandle Block) {
  ClipboardState& state = State();
  std::lock_guard guard(state.lock);
  // Blocks carry no lock count, so unlocking only reports whether the handle is live.
  return state.blocks.count(Block) != 0;
}

size_t GlobalSize(THandle Block) {
  ClipboardState& state = State();
  std::lock_guard guard(state.lock);
  auto it = state.blocks.find(Block);
  return it == state.blocks.end() ? 0 : it->second.size();
}

THandle GlobalFree(THandle Block) {
  ClipboardState& state = State();
  std::lock_guard guard(state.lock);
  // Erasing frees the bytes, and later calls on the handle see a dead block.
  return state.blocks.erase(Block) != 0 ? 0 : Block;
}

bool OpenClipboard(void* /*Owner*/) {
  ClipboardState& state = State();
  std::lock_guard guard(state.lock);
  // Only one open is allowed at a time; the owner argument is not used.
  if (state.open) return false;
  state.open = true;
  return true;
}

bool CloseClipboard() {
  ClipboardState& state = State();
  std::lock_guard guard(state.lock);
  bool was_open = state.open;
  state.open = false;
  return was_open;
}

bool EmptyClipboard() {
  ClipboardState& state = State();
  std::lock_guard guard(state.lock);
  for (const auto& [format, data] : state.data) ReleaseData(state, format, data);
  state.data.clear();
  return true;
}

THandle SetClipboardData(TClipboardFormat Format, THandle Data) {
  ClipboardState& state = State();
  std::lock_guard guard(state.lock);
  if (Data == 0) return 0;
  bool is_block = state.blocks.count(Data) != 0;
  // Zero is refused, and formats other than bitmap and palette need a live block: CF_DIB with a
  // freed handle answers 0 and keeps the old data.
  if (Format != CF_BITMAP && Format != CF_PALETTE && !is_block) return 0;
  auto it = state.data.find(Format);
  // Setting the same handle again keeps it; a different handle frees the format's previous data
  // first.
  if (it != state.data.end() && it->second != Data) ReleaseData(state, Format, it->second);
  state.data[Format] = Data;
  return Data;
}

THandle GetClipboardData(TClipboardFormat Format) {
  ClipboardState& state = State();
  std::lock_guard guard(state.lock);
  auto it = state.data.find(Format);
  return it == state.data.end() ? 0 : it->second;
}

bool IsClipboardFormatAvailable(TClipboardFormat Format) { return GetClipboardData(Format) != 0; }
