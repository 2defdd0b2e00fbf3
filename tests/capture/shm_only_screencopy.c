/* Preloaded into xdg-desktop-portal-wlr by wayland_session.sh. Version 0.7.0
 * of that portal refuses to share an output unless the compositor also offers
 * the screen copy as a DMA-BUF, which a compositor without a GPU (sway on its
 * headless backend with the pixman renderer, as in the tests) never does,
 * although the portal would then fall back to shared memory anyway. This
 * announces the shared-memory format once more as the DMA-BUF format on each
 * screen-copy frame that named none, so the portal goes on to that fallback.
 * Nothing else is changed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <string.h>
#include <wayland-client-core.h>

/* zwlr_screencopy_frame_v1's events, in the protocol's order (version 3). */
struct frame_listener {
  void (*buffer)(void*, struct wl_proxy*, uint32_t, uint32_t, uint32_t, uint32_t);
  void (*flags)(void*, struct wl_proxy*, uint32_t);
  void (*ready)(void*, struct wl_proxy*, uint32_t, uint32_t, uint32_t);
  void (*failed)(void*, struct wl_proxy*);
  void (*damage)(void*, struct wl_proxy*, uint32_t, uint32_t, uint32_t, uint32_t);
  void (*linux_dmabuf)(void*, struct wl_proxy*, uint32_t, uint32_t, uint32_t);
  void (*buffer_done)(void*, struct wl_proxy*);
};

/* The portal copies one frame at a time, all with the same listener. */
static struct frame_listener original, patched;
static uint32_t shm_format, shm_width, shm_height;
static int dmabuf_offered;

/* wl_shm names its two basic formats 0 and 1; the rest are DRM fourccs. */
static uint32_t drm_format(uint32_t wl_shm_format) {
  if (wl_shm_format == 0) return 0x34325241; /* AR24 */
  if (wl_shm_format == 1) return 0x34325258; /* XR24 */
  return wl_shm_format;
}

static void on_buffer(void* data, struct wl_proxy* frame, uint32_t format, uint32_t width,
                      uint32_t height, uint32_t stride) {
  shm_format = format;
  shm_width = width;
  shm_height = height;
  dmabuf_offered = 0;
  original.buffer(data, frame, format, width, height, stride);
}

static void on_linux_dmabuf(void* data, struct wl_proxy* frame, uint32_t format, uint32_t width,
                            uint32_t height) {
  dmabuf_offered = 1;
  original.linux_dmabuf(data, frame, format, width, height);
}

static void on_buffer_done(void* data, struct wl_proxy* frame) {
  if (!dmabuf_offered) {
    original.linux_dmabuf(data, frame, drm_format(shm_format), shm_width, shm_height);
  }
  original.buffer_done(data, frame);
}

typedef int (*add_listener_fn)(struct wl_proxy*, void (**)(void), void*);

int wl_proxy_add_listener(struct wl_proxy* proxy, void (**implementation)(void), void* data) {
  static add_listener_fn next;
  if (next == NULL) next = (add_listener_fn)dlsym(RTLD_NEXT, "wl_proxy_add_listener");
  if (strcmp(wl_proxy_get_class(proxy), "zwlr_screencopy_frame_v1") == 0 &&
      wl_proxy_get_version(proxy) >= 3) {
    memcpy(&original, implementation, sizeof original);
    patched = original;
    patched.buffer = on_buffer;
    patched.linux_dmabuf = on_linux_dmabuf;
    patched.buffer_done = on_buffer_done;
    implementation = (void (**)(void))&patched;
  }
  return next(proxy, implementation, data);
}
