// The Wayland backend of the screen source: the desktop portal's ScreenCast
// session for the choice of monitor or window, its PipeWire stream for the
// pictures, paced here at the rate asked.
#pragma once

#include <memory>

#include "platform/screen/screen_source.h"

// Asks the desktop (through its portal on the session bus) to share a monitor
// or a window and records `options.area` from it.
std::unique_ptr<TScreenSource> OpenWaylandScreenSource(const TScreenOptions& options);
