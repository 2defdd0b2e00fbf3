/*
 * Keeps the handle table, a locked map from numeric handle values to heap objects, along with the
 * per-thread last error and the pretend display depth. RegisterGdiObject takes ownership and hands
 * out the next value, FindGdiObject looks values up, and DeleteObject removes and destroys.
 * CheckGdiHandle's failure path builds its message from the thread's last error.
 */
#include "platform/gdi.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/device_context.h"

namespace platform_detail {
namespace {
std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}
// Handle value -> object. Values count up and are never reused.
std::unordered_map<uintptr_t, GdiObject*>& LiveObjects() {
  // Allocated once and never freed, so lookups still work during static destruction.
  static auto* table = new std::unordered_map<uintptr_t, GdiObject*>();
  return *table;
}
uintptr_t next_handle = 0x10000;
thread_local int last_error = 0;
int display_bits = 32;
}  // namespace

HGDIOBJ RegisterGdiObject(std::unique_ptr<GdiObject> Object) {
  std::lock_guard guard(TableLock());
  uintptr_t value = next_handle;
  // Values step by 4 from 0x10000 (0x10000, 0x10004, ...) and the counter never goes back, so a
  // deleted value is never handed out again.
  next_handle += 4;
  // Handle values are numbers, never dereferenced.
  auto handle = reinterpret_cast<HGDIOBJ>(value);
  Object->handle = handle;
  LiveObjects().emplace(value, Object.release());
  return handle;
}

GdiObject* FindGdiObject(HGDIOBJ Handle) {
  if (Handle == nullptr) return nullptr;
  std::lock_guard guard(TableLock());
  auto it = LiveObjects().find(reinterpret_cast<uintptr_t>(Handle));
  return it == LiveObjects().end() ? nullptr : it->second;
}

void RaiseLastGdiError() {
  int code = last_error;
  std::string text;
  // Code 0 gives the fixed message; a code the system has text for gives that text instead.
  if (code != 0) {
    text = std::strerror(code);
    // strerror invents "Unknown error N" for codes it has no text for.
    if (text.rfind("Unknown error", 0) == 0) text.clear();
  }
  throw EOutOfResources(text.empty() ? platform_messages::kOutOfResources : text);
}
}  // namespace platform_detail

using namespace platform_detail;

bool DeleteObject(HGDIOBJ Object) {
  if (Object == nullptr) return false;
  GdiObject* object;
  {
    std::lock_guard guard(TableLock());
    auto it = LiveObjects().find(reinterpret_cast<uintptr_t>(Object));
    // Unknown, already deleted and stock handles answer false and are left as they are.
    if (it == LiveObjects().end() || it->second->stock) return false;
    object = it->second;
    LiveObjects().erase(it);
  }
  // The object is destroyed after the lock is released, so a destructor that itself uses the table
  // cannot deadlock on the mutex.
  delete object;
  return true;
}

int GetLastError() { return last_error; }
void SetLastError(int Code) { last_error = Code; }

int DisplayBitsPerPixel() { return display_bits; }
void SetDisplayBitsPerPixel(int Bits) { display_bits = Bits; }

HDC GetDC(void* /*Window*/) {
  auto dc = std::make_unique<DeviceContext>();
  dc->is_screen = true;
  return Register<HDC>(std::move(dc));
}

int ReleaseDC(void* /*Window*/, HDC DC) { return DeleteObject(DC) ? 1 : 0; }

int GetDeviceCaps(HDC /*DC*/, int Index) {
  int bits = DisplayBitsPerPixel();
  switch (Index) {
    case BITSPIXEL: return bits;
    case PLANES: return 1;
    // At 8 bits, NUMCOLORS and SIZEPALETTE give 256 and RASTERCAPS reports a palette device; at 32
    // bits they give -1, 0 and 0.
    case NUMCOLORS: return bits <= 8 ? 1 << bits : -1;
    case RASTERCAPS: return bits <= 8 ? RC_PALETTE : 0;
    case SIZEPALETTE: return bits <= 8 ? 1 << bits : 0;
    default: return 0;
  }
}
