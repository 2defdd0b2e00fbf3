// The X11 side of the stop shortcut: a passive key grab on the root window
// (XCB), watched by a thread that wakes on the X connection or on its end.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/screen/stop_shortcut.h"

// Grabs the stop keys on X display `display`; nullptr when the display cannot
// be opened or the keys are held by another program.
std::unique_ptr<TStopShortcut> GrabX11StopShortcut(const std::string& display,
                                                   std::function<void()> pressed);
