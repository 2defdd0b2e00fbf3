// A key held for the whole desktop while a recording runs, so that it can be
// stopped without bringing the recorder's window to the front (which would
// put the window in the recording).
#pragma once

#include <functional>
#include <memory>
#include <string>

class TStopShortcut {
 public:
  virtual ~TStopShortcut() = default;
  // The keys as a person reads them ("Ctrl+Shift+F12").
  virtual std::string Keys() const = 0;
};

// Takes Ctrl+Shift+F12 on the desktop until the result goes; `pressed` is
// called on a thread of the shortcut's own each time the keys are pressed.
// Gives nullptr where the desktop allows no such key: on Wayland (the
// desktop portal's global shortcuts would be the way, and the desktops
// Debian ships with a portal backend offer none), with no X display, or when
// another program holds the keys already.
std::unique_ptr<TStopShortcut> GrabStopShortcut(std::function<void()> pressed);
