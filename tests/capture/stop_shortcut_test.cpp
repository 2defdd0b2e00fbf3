// Runs under an X server of its own (xvfb-run): the stop keys pressed through
// the XTEST extension, as a keyboard would, reach the shortcut wherever the
// focus is, and stop a recording.
#include "platform/screen/stop_shortcut.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "capture/screen_recording.h"
#include "tests/support/temp_folder.h"

namespace {

// Presses and lets go of Ctrl+Shift+`key` on the X display named by DISPLAY.
void PressKeys(xcb_keysym_t key) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  ASSERT_FALSE(xcb_connection_has_error(connection));
  // The fake input goes to the root window of the first screen, so no window needs the focus.
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
  auto code = [&](xcb_keysym_t symbol) {
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, symbol);
    // Takes the first keycode bound to the keysym, or 0 when none is, and frees the list xcb
    // allocated.
    const xcb_keycode_t first = codes != nullptr ? codes[0] : 0;
    std::free(codes);
    return first;
  };
  // Modifiers go down first and come up last, as on a keyboard, so the key is seen with Ctrl and
  // Shift held.
  const xcb_keycode_t keys[] = {code(0xffe3), code(0xffe1), code(key)};  // Control_L, Shift_L
  for (xcb_keycode_t k : keys) {
    xcb_test_fake_input(connection, XCB_KEY_PRESS, k, XCB_CURRENT_TIME, root, 0, 0, 0);
  }
  for (int i = 2; i >= 0; --i) {
    xcb_test_fake_input(connection, XCB_KEY_RELEASE, keys[i], XCB_CURRENT_TIME, root, 0, 0, 0);
  }
  xcb_key_symbols_free(symbols);
  // The reply round trip makes the server handle every fake event sent above before the connection
  // closes.
  free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  xcb_disconnect(connection);
}

constexpr xcb_keysym_t kF11 = 0xffc8, kF12 = 0xffc9;

// Counts the shortcut's callbacks under a mutex, so the test can wait for them to arrive.
struct Presses {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
  void Add() {
    std::lock_guard<std::mutex> lock(mutex);
    ++count;
    changed.notify_all();
  }
  bool WaitFor(int n) {
    std::unique_lock<std::mutex> lock(mutex);
    // Gives up after five seconds and returns false, which fails the ASSERT instead of hanging the
    // test.
    return changed.wait_for(lock, std::chrono::seconds(5), [&] { return count >= n; });
  }
};

TEST(StopShortcutTest, TheKeysAreHeardWhereverTheFocusIsAndOnlyThem) {
  Presses presses;
  const auto shortcut = GrabStopShortcut([&] { presses.Add(); });
  ASSERT_NE(shortcut, nullptr);
  EXPECT_EQ(shortcut->Keys(), "Ctrl+Shift+F12");
  PressKeys(kF11);  // another key with the same modifiers is not taken
  PressKeys(kF12);
  ASSERT_TRUE(presses.WaitFor(1));
  PressKeys(kF12);
  ASSERT_TRUE(presses.WaitFor(2));
  // Exactly two calls: the F11 press added none.
  EXPECT_EQ(presses.count, 2);
}

TEST(StopShortcutTest, KeysHeldByAnotherProgramGiveNoShortcut) {
  const auto first = GrabStopShortcut([] {});
  ASSERT_NE(first, nullptr);
  // While the first grab holds the keys, a second grab gives nullptr.
  EXPECT_EQ(GrabStopShortcut([] {}), nullptr);
}

TEST(StopShortcutTest, ThereIsNoShortcutWithoutAnXDisplay) {
  const char* display = std::getenv("DISPLAY");
  const std::string kept = display != nullptr ? display : "";
  // Without DISPLAY no X connection can be made, so the grab gives nullptr; the old value is put
  // back for the tests that follow.
  unsetenv("DISPLAY");
  EXPECT_EQ(GrabStopShortcut([] {}), nullptr);
  setenv("DISPLAY", kept.c_str(), 1);
}

TEST(StopShortcutTest, TheKeysStopARecordingWithoutLimit) {
  TScreenOptions options;
  options.area = {TScreenArea::TKind::Region, 0, 0, 64, 48, 0};
  const auto source = OpenScreenSource(options);
  TempFolder folder;
  TScreenRecording recording(*source, TFrameFolder(folder.path()), options.frames_per_second);
  const auto shortcut = GrabStopShortcut([&] { recording.Stop(); });
  ASSERT_NE(shortcut, nullptr);
  // The presser waits for three recorded frames, then presses the stop keys; Run(0) returns once
  // the shortcut's Stop ends the recording.
  std::thread presser([&] {
    while (recording.Status().frames < 3) std::this_thread::yield();
    PressKeys(kF12);
  });
  const TFrameList list = recording.Run(0);
  presser.join();
  EXPECT_GE(list.frames.size(), 3u);
}

}  // namespace
