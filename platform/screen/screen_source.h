// platform/screen: pictures of the screen, of one window or of a region, each
// with the time it was taken, whichever display system the desktop runs.
// Callers see one interface; OpenScreenSource picks the backend.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/exceptions.h"
#include "platform/pixel_view.h"

// Raised when the display cannot be opened or read; the message names the
// display, the area and the cause.
class EScreenError : public Exception {
 public:
  using Exception::Exception;
};

// What is recorded.
struct TScreenArea {
  enum class TKind { Screen, Region, Window };
  TKind kind = TKind::Screen;
  int x = 0, y = 0, width = 0, height = 0;  // Region: the rectangle on the screen
  uint64_t window = 0;                      // Window: the display's id of it
};

struct TScreenOptions {
  TScreenArea area;
  int frames_per_second = 25;  // 1..60
  bool pointer = false;        // the mouse pointer drawn into the pictures
};

// One picture: rows of blue, green, red (Bgr24) or blue, green, red, unused
// (Bgrx32) owned by the source, valid until the next call of NextFrame or the
// source's end.
struct TScreenFrame {
  TPixelView pixels;
  int64_t time_us = 0;  // when it was taken, on a steady clock of the source's
};

// A running grab. One thread at a time uses it.
class TScreenSource {
 public:
  virtual ~TScreenSource() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Waits for the next picture at the rate asked (returns at once when the
  // grab has fallen behind) and gives it. Raises EScreenError when the
  // display fails.
  virtual TScreenFrame NextFrame() = 0;
};

// True on a Wayland session (WAYLAND_DISPLAY set, or XDG_SESSION_TYPE is
// "wayland"), whose screen is recorded through the desktop portal.
bool IsWaylandSession();

// Starts grabbing `options.area` on the desktop this program runs on: a
// Wayland session (WAYLAND_DISPLAY or XDG_SESSION_TYPE=wayland) through its
// desktop portal, which may ask the user which monitor or window to share;
// otherwise the X display named by DISPLAY. Raises EScreenError when there is
// no display it can grab, or the area lies outside the screen.
std::unique_ptr<TScreenSource> OpenScreenSource(const TScreenOptions& options);
