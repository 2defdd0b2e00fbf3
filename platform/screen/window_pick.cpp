/*
 * Lets a person click a window on the default X display and gives its id. It grabs the pointer on
 * the root window with a crosshair cursor, waits for the first button press and takes the root's
 * child under the pointer. It gives nothing when the connection fails, the grab is refused or the
 * click lands on the root itself.
 */
#include "platform/screen/window_pick.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// X's "crosshair" glyph of its cursor font.
constexpr uint16_t kCrosshairGlyph = 34;

// xcb replies and events are malloc'd, so they are released with free.
template <class Reply>
using TReply = std::unique_ptr<Reply, decltype(&std::free)>;

}  // namespace

std::optional<uint64_t> PickWindow() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  std::optional<uint64_t> picked;
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return picked;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const xcb_font_t font = xcb_generate_id(connection);
  xcb_open_font(connection, font, 6, "cursor");
  const xcb_cursor_t cursor = xcb_generate_id(connection);
  // The mask is the glyph after the shape. The foreground is black and the background white.
  xcb_create_glyph_cursor(connection, cursor, font, font, kCrosshairGlyph, kCrosshairGlyph + 1, 0,
                          0, 0, 0xffff, 0xffff, 0xffff);
  const TReply<xcb_grab_pointer_reply_t> grab(
      xcb_grab_pointer_reply(
          connection,
          xcb_grab_pointer(connection, 0, root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                           XCB_GRAB_MODE_ASYNC, XCB_NONE, cursor, XCB_CURRENT_TIME),
          nullptr),
      &std::free);
  // The grab is refused while another program holds the pointer; no window is picked then.
  if (grab && grab->status == XCB_GRAB_STATUS_SUCCESS) {
    // xcb_wait_for_event gives null when the connection breaks, which ends the wait with nothing
    // picked.
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
      // The mask clears the high bit that marks events sent by other clients, so those count as
      // presses too.
      const bool pressed = (event->response_type & 0x7f) == XCB_BUTTON_PRESS;
      if (pressed) {
        const auto* press = reinterpret_cast<xcb_button_press_event_t*>(event);
        if (press->child != XCB_NONE) picked = press->child;
      }
      std::free(event);
      if (pressed) break;
    }
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
  }
  xcb_free_cursor(connection, cursor);
  xcb_close_font(connection, font);
  xcb_flush(connection);
  xcb_disconnect(connection);
  return picked;
}
