#include "platform/gdi.h"

#include <cstring>
#include <mutex>
#include <unordered_set>

#include "platform/device_context.h"

namespace platform_detail {
namespace {
std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}
std::unordered_set<const GdiObject*>& LiveObjects() {
  static auto* table = new std::unordered_set<const GdiObject*>();
  return *table;
}
thread_local int last_error = 0;
int display_bits = 32;
}  // namespace

void RegisterGdiObject(GdiObject* object) {
  std::lock_guard guard(TableLock());
  LiveObjects().insert(object);
}

bool IsLiveGdiObject(const GdiObject* object) {
  if (object == nullptr) return false;
  std::lock_guard guard(TableLock());
  return LiveObjects().count(object) != 0;
}

void RaiseLastGdiError() {
  int code = last_error;
  std::string text;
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
  {
    std::lock_guard guard(TableLock());
    auto it = LiveObjects().find(Object);
    if (it == LiveObjects().end() || Object->stock) return false;
    LiveObjects().erase(it);
  }
  delete Object;
  return true;
}

int GetLastError() { return last_error; }
void SetLastError(int Code) { last_error = Code; }

int DisplayBitsPerPixel() { return display_bits; }
void SetDisplayBitsPerPixel(int Bits) { display_bits = Bits; }

HDC GetDC(void* /*Window*/) {
  auto* dc = new DeviceContext();
  dc->is_screen = true;
  RegisterGdiObject(dc);
  return dc;
}

int ReleaseDC(void* /*Window*/, HDC DC) { return DeleteObject(DC) ? 1 : 0; }

int GetDeviceCaps(HDC /*DC*/, int Index) {
  int bits = DisplayBitsPerPixel();
  switch (Index) {
    case BITSPIXEL: return bits;
    case PLANES: return 1;
    case NUMCOLORS: return bits <= 8 ? 1 << bits : -1;
    case RASTERCAPS: return bits <= 8 ? RC_PALETTE : 0;
    case SIZEPALETTE: return bits <= 8 ? 1 << bits : 0;
    default: return 0;
  }
}
