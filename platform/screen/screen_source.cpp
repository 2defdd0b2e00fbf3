#include "platform/screen/screen_source.h"

#include <cstdlib>
#include <string>

#include "platform/screen/wayland_screen_source.h"
#include "platform/screen/x11_screen_source.h"

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

bool IsWaylandSession() {
  return Environment("XDG_SESSION_TYPE") == "wayland" || !Environment("WAYLAND_DISPLAY").empty();
}

std::unique_ptr<TScreenSource> OpenScreenSource(const TScreenOptions& options) {
  if (options.frames_per_second < 1 || options.frames_per_second > 60) {
    throw EScreenError("cannot record at " + std::to_string(options.frames_per_second) +
                       " frames a second (1 to 60)");
  }
  if (options.area.kind == TScreenArea::TKind::Region &&
      (options.area.width <= 0 || options.area.height <= 0)) {
    throw EScreenError("cannot record an empty region");
  }
  // A Wayland session shows X programs through Xwayland, whose screen holds
  // only those programs: grabbing it would record black for the rest, so a
  // Wayland desktop is always asked through its portal.
  if (IsWaylandSession()) return OpenWaylandScreenSource(options);
  const std::string display = Environment("DISPLAY");
  if (display.empty()) throw EScreenError("there is no display to record (DISPLAY is not set)");
  return OpenX11ScreenSource(display, options);
}
