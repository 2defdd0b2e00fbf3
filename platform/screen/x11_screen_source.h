// The X11 backend of the screen source: FFmpeg's x11grab device (libavdevice,
// over XCB with shared memory), paced here at the rate asked (TFramePacer).
#pragma once

#include <memory>
#include <string>

#include "platform/screen/screen_source.h"

// Grabs `options.area` from the X display `display` (":0", ":99.0").
std::unique_ptr<TScreenSource> OpenX11ScreenSource(const std::string& display,
                                                   const TScreenOptions& options);
