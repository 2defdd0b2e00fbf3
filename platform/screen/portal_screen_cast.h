// The desktop portal's ScreenCast interface (org.freedesktop.portal.ScreenCast
// on the session bus), through libportal: asks the desktop for one monitor or
// window, and hands back the PipeWire connection its pictures come through.
// The desktop may show the user a choice first; the call waits for it.
#pragma once

#include <memory>

#include "platform/screen/screen_source.h"

// What the desktop agreed to share: one PipeWire node and where it lies on
// the desktop.
struct TPortalStream {
  int pipewire_fd = -1;  // owned by the caller, who closes it
  uint32_t node = 0;
  int x = 0, y = 0;           // the monitor's place on the desktop (0,0 when unknown)
  int width = 0, height = 0;  // its size in pixels (0 when the portal did not say)
};

// An open screen-cast session; the stream lasts as long as this does.
class TPortalScreenCast {
 public:
  virtual ~TPortalScreenCast() = default;
  virtual const TPortalStream& Stream() const = 0;
};

// Opens a session for a monitor (kind Screen or Region) or a window the
// desktop lets the user pick (kind Window), the pointer drawn in when asked.
// Raises EScreenError naming the step that failed: no session bus, no
// ScreenCast portal, the user's refusal, no stream.
std::unique_ptr<TPortalScreenCast> OpenPortalScreenCast(const TScreenOptions& options);
