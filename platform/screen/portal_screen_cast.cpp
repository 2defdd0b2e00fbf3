#include "platform/screen/portal_screen_cast.h"

#include <gio/gio.h>
#include <libportal/portal.h>
#include <unistd.h>

#include <string>

namespace {

// The desktop's choice dialog waits on a person; the other calls answer at once.
constexpr unsigned kChoiceTimeoutMs = 120000;
constexpr unsigned kCallTimeoutMs = 15000;

// Runs one asynchronous libportal call on a main context of our own and waits
// for its answer, or cancels it after `timeout_ms`. The context is pushed as
// the thread's default while the call runs, as libportal subscribes to the
// portal's Response signal on the default context of the calling thread.
class TPortalCall {
 public:
  explicit TPortalCall(GMainContext* context) : context_(context) {}
  ~TPortalCall() {
    if (result_ != nullptr) g_object_unref(result_);
    g_object_unref(cancel_);
  }

  GCancellable* Cancel() const { return cancel_; }
  static void Ready(GObject*, GAsyncResult* result, gpointer self) {
    static_cast<TPortalCall*>(self)->result_ = G_ASYNC_RESULT(g_object_ref(result));
  }

  GAsyncResult* Wait(unsigned timeout_ms) {
    GSource* timeout = g_timeout_source_new(timeout_ms);
    g_source_set_callback(
        timeout,
        [](gpointer cancel) -> gboolean {
          g_cancellable_cancel(G_CANCELLABLE(cancel));
          return G_SOURCE_REMOVE;
        },
        cancel_, nullptr);
    g_source_attach(timeout, context_);
    while (result_ == nullptr) g_main_context_iteration(context_, TRUE);
    g_source_destroy(timeout);
    g_source_unref(timeout);
    return result_;
  }

 private:
  GMainContext* context_;
  GCancellable* cancel_ = g_cancellable_new();
  GAsyncResult* result_ = nullptr;
};

std::string TakeMessage(GError* error) {
  const std::string text = error != nullptr ? error->message : "no reason given";
  if (error != nullptr) g_error_free(error);
  return text;
}

class TLibportalScreenCast final : public TPortalScreenCast {
 public:
  explicit TLibportalScreenCast(const TScreenOptions& options) {
    // libportal takes the session bus for granted; ask first so that a
    // missing bus is an error and not a warning followed by dead calls.
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
      throw EScreenError("cannot ask the desktop to share the screen: no D-Bus session (" +
                         TakeMessage(error) + ")");
    }
    g_object_unref(bus);
    context_ = g_main_context_new();
    g_main_context_push_thread_default(context_);
    try {
      Open(options);
    } catch (...) {
      Close();
      throw;
    }
    g_main_context_pop_thread_default(context_);
  }

  ~TLibportalScreenCast() override {
    g_main_context_push_thread_default(context_);
    Close();
  }

  const TPortalStream& Stream() const override { return stream_; }

 private:
  void Open(const TScreenOptions& options) {
    portal_ = xdp_portal_new();
    const bool window = options.area.kind == TScreenArea::TKind::Window;
    {
      TPortalCall call(context_);
      xdp_portal_create_screencast_session(
          portal_, window ? XDP_OUTPUT_WINDOW : XDP_OUTPUT_MONITOR, XDP_SCREENCAST_FLAG_NONE,
          options.pointer ? XDP_CURSOR_MODE_EMBEDDED : XDP_CURSOR_MODE_HIDDEN,
          XDP_PERSIST_MODE_NONE, nullptr, call.Cancel(), &TPortalCall::Ready, &call);
      GError* error = nullptr;
      session_ = xdp_portal_create_screencast_session_finish(portal_, call.Wait(kCallTimeoutMs),
                                                             &error);
      if (session_ == nullptr) {
        throw EScreenError("the desktop's screen-cast portal refused a session: " +
                           TakeMessage(error));
      }
    }
    {
      TPortalCall call(context_);
      xdp_session_start(session_, nullptr, call.Cancel(), &TPortalCall::Ready, &call);
      GError* error = nullptr;
      if (!xdp_session_start_finish(session_, call.Wait(kChoiceTimeoutMs), &error)) {
        throw EScreenError("the desktop did not start sharing the screen: " +
                           TakeMessage(error));
      }
    }
    ReadFirstStream();
    stream_.pipewire_fd = xdp_session_open_pipewire_remote(session_);
    if (stream_.pipewire_fd < 0) {
      throw EScreenError("the desktop shared the screen but gave no PipeWire connection");
    }
  }

  // The streams come as a(ua{sv}): the node id, then its properties.
  void ReadFirstStream() {
    GVariant* streams = xdp_session_get_streams(session_);
    if (streams == nullptr || g_variant_n_children(streams) == 0) {
      throw EScreenError("the desktop started sharing but named no picture stream");
    }
    GVariant* properties = nullptr;
    g_variant_get_child(streams, 0, "(u@a{sv})", &stream_.node, &properties);
    g_variant_lookup(properties, "position", "(ii)", &stream_.x, &stream_.y);
    g_variant_lookup(properties, "size", "(ii)", &stream_.width, &stream_.height);
    g_variant_unref(properties);
  }

  // Called with our context pushed; pops it.
  void Close() {
    if (session_ != nullptr) {
      xdp_session_close(session_);
      // Let the Close call leave before the connection's last user goes.
      while (g_main_context_iteration(context_, FALSE)) {
      }
      g_object_unref(session_);
      session_ = nullptr;
    }
    if (portal_ != nullptr) g_object_unref(portal_);
    portal_ = nullptr;
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
    context_ = nullptr;
  }

  GMainContext* context_ = nullptr;
  XdpPortal* portal_ = nullptr;
  XdpSession* session_ = nullptr;
  TPortalStream stream_;
};

}  // namespace

std::unique_ptr<TPortalScreenCast> OpenPortalScreenCast(const TScreenOptions& options) {
  return std::make_unique<TLibportalScreenCast>(options);
}
