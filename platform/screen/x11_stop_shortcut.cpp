#include "platform/screen/x11_stop_shortcut.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr xcb_keysym_t kF12 = 0xffc9;  // XK_F12
constexpr uint16_t kModifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
// A passive grab matches the modifiers exactly, and Caps Lock (Lock) and
// Num Lock (Mod2 on every common layout) count: grab with each of them too.
constexpr uint16_t kLocks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                               XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

class TX11StopShortcut final : public TStopShortcut {
 public:
  TX11StopShortcut(xcb_connection_t* connection, int wake, std::function<void()> pressed)
      : connection_(connection), wake_(wake), pressed_(std::move(pressed)) {
    watcher_ = std::thread([this] { Watch(); });
  }

  ~TX11StopShortcut() override {
    const uint64_t one = 1;
    if (write(wake_, &one, sizeof one) != sizeof one) std::abort();  // the watcher would hang
    watcher_.join();
    close(wake_);
    xcb_disconnect(connection_);  // the grabs go with the connection
  }

  std::string Keys() const override { return "Ctrl+Shift+F12"; }

 private:
  // Runs until the destructor wakes it: calls `pressed_` on each press of
  // the keys (a key held down repeats its presses; stopping twice is harmless).
  void Watch() {
    pollfd waits[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {wake_, POLLIN, 0}};
    while (true) {
      if (poll(waits, 2, -1) < 0) continue;
      if (waits[1].revents != 0) return;
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS) pressed_();
        std::free(event);
      }
      if (xcb_connection_has_error(connection_)) return;  // the X server went away
    }
  }

  xcb_connection_t* connection_;
  int wake_;  // an eventfd: written once, when the shortcut goes
  std::function<void()> pressed_;
  std::thread watcher_;
};

// The key codes that give `symbol` on this display's keyboard map.
std::vector<xcb_keycode_t> KeyCodes(xcb_connection_t* connection, xcb_keysym_t symbol) {
  std::vector<xcb_keycode_t> codes;
  xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
  if (symbols == nullptr) return codes;
  if (xcb_keycode_t* found = xcb_key_symbols_get_keycode(symbols, symbol)) {
    for (xcb_keycode_t* code = found; *code != XCB_NO_SYMBOL; ++code) codes.push_back(*code);
    std::free(found);
  }
  xcb_key_symbols_free(symbols);
  return codes;
}

// Grabs every combination; false when any is refused (another program holds
// the keys), with the ones taken given back.
bool GrabAll(xcb_connection_t* connection, xcb_window_t root,
             const std::vector<xcb_keycode_t>& codes) {
  std::vector<xcb_void_cookie_t> cookies;
  for (xcb_keycode_t code : codes) {
    for (uint16_t lock : kLocks) {
      cookies.push_back(xcb_grab_key_checked(connection, 1, root, kModifiers | lock, code,
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
  }
  bool granted = true;
  for (const xcb_void_cookie_t cookie : cookies) {
    if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
      granted = false;
      std::free(error);
    }
  }
  if (!granted) {
    for (xcb_keycode_t code : codes) {
      for (uint16_t lock : kLocks) xcb_ungrab_key(connection, code, root, kModifiers | lock);
    }
    xcb_flush(connection);
  }
  return granted;
}

}  // namespace

std::unique_ptr<TStopShortcut> GrabX11StopShortcut(const std::string& display,
                                                   std::function<void()> pressed) {
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return nullptr;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const std::vector<xcb_keycode_t> codes = KeyCodes(connection, kF12);
  const int wake = eventfd(0, EFD_CLOEXEC);
  if (codes.empty() || wake < 0 || !GrabAll(connection, root, codes)) {
    if (wake >= 0) close(wake);
    xcb_disconnect(connection);
    return nullptr;
  }
  return std::make_unique<TX11StopShortcut>(connection, wake, std::move(pressed));
}
