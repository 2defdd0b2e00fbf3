#include "platform/screen/stop_shortcut.h"

#include <cstdlib>

#include "platform/screen/screen_source.h"
#include "platform/screen/x11_stop_shortcut.h"

std::unique_ptr<TStopShortcut> GrabStopShortcut(std::function<void()> pressed) {
  // On Wayland, X programs see keys only while one of their windows has the
  // focus: a grab through Xwayland would never fire.
  if (IsWaylandSession()) return nullptr;
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return nullptr;
  return GrabX11StopShortcut(display, std::move(pressed));
}
