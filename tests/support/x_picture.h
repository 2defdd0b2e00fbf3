// A picture of known pixels shown on the X display named by DISPLAY, for the
// tests of screen grabs. It is an override-redirect window whose background
// is the picture, so the server paints it without a client event loop.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "tests/support/known_picture.h"

class ShownPicture {
 public:
  ShownPicture(int x, int y, int width, int height, const std::vector<uint8_t>& bgr) {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) {
      xcb_disconnect(connection_);
      throw std::runtime_error("no X display");
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    if (screen->root_depth != 24) {
      xcb_disconnect(connection_);
      throw std::runtime_error("the X screen is not 24 bits deep");
    }
    const xcb_pixmap_t pixmap = xcb_generate_id(connection_);
    xcb_create_pixmap(connection_, 24, pixmap, screen->root, uint16_t(width), uint16_t(height));
    const xcb_gcontext_t gc = xcb_generate_id(connection_);
    xcb_create_gc(connection_, gc, pixmap, 0, nullptr);
    // 24-bit pixels travel as 32 bits, blue first, one row at a time so that
    // no request grows past the server's limit.
    std::vector<uint8_t> row(size_t(width) * 4);
    for (int r = 0; r < height; ++r) {
      for (int c = 0; c < width; ++c) {
        const uint8_t* p = &bgr[(size_t(r) * width + c) * 3];
        row[size_t(c) * 4 + 0] = p[0];
        row[size_t(c) * 4 + 1] = p[1];
        row[size_t(c) * 4 + 2] = p[2];
        row[size_t(c) * 4 + 3] = 0;
      }
      xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(width), 1, 0,
                    int16_t(r), 0, 24, uint32_t(row.size()), row.data());
    }
    window_ = xcb_generate_id(connection_);
    const uint32_t values[] = {pixmap, 1};
    xcb_create_window(connection_, 24, window_, screen->root, int16_t(x), int16_t(y),
                      uint16_t(width), uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection_, window_);
    Sync();
  }
  ~ShownPicture() { xcb_disconnect(connection_); }
  ShownPicture(const ShownPicture&) = delete;
  ShownPicture& operator=(const ShownPicture&) = delete;

  uint32_t Window() const { return window_; }

 private:
  // A round trip: every request before it has been carried out.
  void Sync() {
    free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = 0;
};
