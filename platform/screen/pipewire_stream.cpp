/*
 * Receives one PipeWire video node's pictures on PipeWire's own thread loop and hands the newest
 * one to a reader thread. The constructor starts the loop, then connects the stream under the
 * loop's lock, offering four 32-bit formats. OnParamChanged records the agreed format and size.
 * OnProcess picks the newest buffer, and Take copies it into back_, then swaps back_ with middle_
 * under the mutex. Latest swaps middle_ into front_, so the producer never writes the picture a
 * reader holds and never copies while holding the lock. The first failure, from a state change or
 * a bad buffer, is kept and raised by WaitFirstPicture and Latest.
 */
#include "platform/screen/pipewire_stream.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/param/video/raw-utils.h>
#include <spa/utils/result.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The 32-bit formats a compositor hands out from shared memory. Blue first
// passes through as it is; red first is swapped on the way in.
constexpr spa_video_format kFormats[] = {SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                                         SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA};

// Only these two of kFormats need swapping; any other agreed format is copied as it comes.
bool RedFirst(spa_video_format format) {
  return format == SPA_VIDEO_FORMAT_RGBx || format == SPA_VIDEO_FORMAT_RGBA;
}

// One picture's pixels, rows packed (stride = width * 4).
struct TPicture {
  std::vector<uint8_t> bytes;
  int width = 0, height = 0;
};

// Copies `height` rows of `width` pixels into `picture`, swapping red and
// blue when the stream sends red first.
void CopyRows(const uint8_t* source, int stride, int width, int height, bool red_first,
              TPicture& picture) {
  picture.width = width;
  picture.height = height;
  // resize keeps the vector's capacity, so a slot that gets a picture of the same size reuses its
  // memory.
  picture.bytes.resize(size_t(width) * height * 4);
  const size_t row_bytes = size_t(width) * 4;
  for (int y = 0; y < height; ++y) {
    // Source rows may be padded: with width 1920, row_bytes is 7680, and a stride of 7744 skips 64
    // bytes after each row.
    const uint8_t* from = source + size_t(y) * stride;
    uint8_t* to = picture.bytes.data() + y * row_bytes;
    if (!red_first) {
      std::memcpy(to, from, row_bytes);
      continue;
    }
    // Swaps bytes 0 and 2, so R,G,B,x becomes B,G,R,x; the fourth byte is kept as it is.
    for (int x = 0; x < width; ++x, from += 4, to += 4) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
      to[3] = from[3];
    }
  }
}

void InitPipeWireOnce() {
  static std::once_flag once;
  // pw_init is process-wide; call_once runs it once even when several streams open at the same
  // time on different threads.
  std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

class TPipeWireVideoStream final : public TPipeWireStream {
 public:
  TPipeWireVideoStream(int fd, uint32_t node) {
    InitPipeWireOnce();
    loop_ = pw_thread_loop_new("vaglo-screen", nullptr);
    if (loop_ == nullptr) {
      // The fd belongs to this stream from the call on, so each failure before it reaches PipeWire
      // closes it here.
      close(fd);
      throw EScreenError("cannot start PipeWire's thread");
    }
    context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
    if (context_ == nullptr || pw_thread_loop_start(loop_) < 0) {
      close(fd);
      // Close skips members that are still null, so it can undo a partly built stream.
      Close();
      throw EScreenError("cannot start PipeWire's thread");
    }
    // The loop's thread is already running, so PipeWire objects are touched here only while its
    // lock is held.
    pw_thread_loop_lock(loop_);
    std::string failure = Connect(fd, node);
    pw_thread_loop_unlock(loop_);
    if (!failure.empty()) {
      Close();
      throw EScreenError(failure);
    }
  }

  ~TPipeWireVideoStream() override { Close(); }

  void WaitFirstPicture(std::chrono::milliseconds timeout) override {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate also catches a picture or failure that came before the wait, and it rechecks
    // after spurious wakeups.
    if (!changed_.wait_for(lock, timeout, [this] { return fresh_ || !failure_.empty(); })) {
      throw EScreenError("the desktop's screen stream sent no picture in " +
                         std::to_string(timeout.count() / 1000) + " s");
    }
    if (!failure_.empty()) throw EScreenError(failure_);
  }

  TPixelView Latest() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!failure_.empty()) throw EScreenError(failure_);
      // Without a fresh picture front_ is left alone, so a still screen keeps giving its last
      // picture.
      if (fresh_) std::swap(front_, middle_);
      fresh_ = false;
    }
    // The view points into front_, which only the reader touches, so it stays valid after the lock
    // is dropped, until the next call. Before any picture has come it is 0 x 0.
    TPixelView view;
    // Bgrx32 holds for every agreed format because CopyRows swaps the red-first ones.
    view.layout = TPixelLayout::Bgrx32;
    view.width = front_.width;
    view.height = front_.height;
    // CopyRows packs the rows, so the stride is always width * 4.
    view.stride = front_.width * 4;
    view.pixels = front_.bytes.data();
    return view;
  }

 private:
  // Runs with the loop locked; gives the failure's text, empty when connected.
  std::string Connect(int fd, uint32_t node) {
    core_ = pw_context_connect_fd(context_, fd, nullptr, 0);
    if (core_ == nullptr) return "cannot connect to the desktop's PipeWire stream";
    stream_ = pw_stream_new(core_, "vaglo screen recording",
                            pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                              "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (stream_ == nullptr) return "cannot make a PipeWire stream";
    // Built once and shared by every stream; the `this` passed at listener registration comes back
    // as each callback's `self`.
    static const pw_stream_events events = [] {
      pw_stream_events e{};
      e.version = PW_VERSION_STREAM_EVENTS;
      e.state_changed = &TPipeWireVideoStream::OnStateChanged;
      e.param_changed = &TPipeWireVideoStream::OnParamChanged;
      e.process = &TPipeWireVideoStream::OnProcess;
      return e;
    }();
    pw_stream_add_listener(stream_, &listener_, &events, this);

    // The format pods are written into this stack buffer, so it stays in scope until
    // pw_stream_connect.
    uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod* params[std::size(kFormats)];
    for (size_t i = 0; i < std::size(kFormats); ++i) {
      // Only the format is set; entry i offers kFormats[i].
      spa_video_info_raw info{};
      info.format = kFormats[i];
      params[i] = spa_format_video_raw_build(&builder, SPA_PARAM_EnumFormat, &info);
    }
    // MAP_BUFFERS maps the shared memory so that datas[0].data is a readable pointer, which Take
    // relies on.
    const int connected = pw_stream_connect(
        stream_, PW_DIRECTION_INPUT, node,
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
        params, std::size(kFormats));
    if (connected < 0) {
      return "cannot connect to the desktop's screen stream: " +
             std::string(spa_strerror(connected));
    }
    return {};
  }

  // The old state is ignored. Fail keeps only the first text, so an error followed by an
  // unconnected state reports the error.
  static void OnStateChanged(void* self, pw_stream_state, pw_stream_state state,
                             const char* error) {
    auto* stream = static_cast<TPipeWireVideoStream*>(self);
    if (state == PW_STREAM_STATE_ERROR) {
      stream->Fail("the desktop's screen stream failed: " +
                   std::string(error != nullptr ? error : "no reason given"));
    } else if (state == PW_STREAM_STATE_UNCONNECTED) {
      stream->Fail("the desktop stopped sharing the screen");
    }
  }

  static void OnParamChanged(void* self, uint32_t id, const spa_pod* param) {
    // Only the agreed format matters. A null param, or one that does not parse, leaves the last
    // format and size in place.
    if (param == nullptr || id != SPA_PARAM_Format) return;
    auto* stream = static_cast<TPipeWireVideoStream*>(self);
    spa_video_info_raw info{};
    if (spa_format_video_raw_parse(param, &info) < 0) return;
    // Written and read only on PipeWire's thread (Take runs from OnProcess), so there is no lock.
    stream->format_ = info.format;
    stream->size_ = info.size;
  }

  static void OnProcess(void* self) {
    auto* stream = static_cast<TPipeWireVideoStream*>(self);
    // Only the newest buffer matters: hand back the ones before it unread.
    pw_buffer* newest = nullptr;
    // With three buffers waiting, the first two are queued back unread and only the third is
    // copied.
    while (pw_buffer* buffer = pw_stream_dequeue_buffer(stream->stream_)) {
      if (newest != nullptr) pw_stream_queue_buffer(stream->stream_, newest);
      newest = buffer;
    }
    if (newest == nullptr) return;
    stream->Take(*newest->buffer);
    // The copy in back_ no longer needs PipeWire's memory, so the buffer goes back at once.
    pw_stream_queue_buffer(stream->stream_, newest);
  }

  // On PipeWire's thread: copies one picture into the back slot and makes it
  // the newest.
  void Take(const spa_buffer& buffer) {
    if (buffer.n_datas < 1 || buffer.datas[0].data == nullptr ||
        buffer.datas[0].chunk == nullptr) {
      Fail("the desktop's screen stream sent a picture outside shared memory");
      return;
    }
    const spa_data& data = buffer.datas[0];
    const spa_rectangle size = size_;
    // Until a format has been parsed the size is 0, and pictures are dropped silently.
    if (size.width == 0 || size.height == 0) return;
    // A stride of 0 means packed rows.
    const int stride = data.chunk->stride != 0 ? data.chunk->stride : int(size.width) * 4;
    // The last byte needed is the end of the last row's pixels. For 1920x1080 at offset 0 and
    // stride 7680: 7680 * 1079 + 7680 = 8294400, which must not exceed maxsize.
    const uint64_t needed = uint64_t(data.chunk->offset) + uint64_t(stride) * (size.height - 1) +
                            uint64_t(size.width) * 4;
    // A negative or too-short stride also fails this test; the picture is dropped and the reader
    // keeps the previous one.
    if (stride < int(size.width) * 4 || needed > data.maxsize) return;  // a damaged buffer
    // The copy runs outside the lock because back_ belongs to this thread; only the swap is
    // locked.
    CopyRows(static_cast<const uint8_t*>(data.data) + data.chunk->offset, stride, size.width,
             size.height, RedFirst(format_), back_);
    std::lock_guard<std::mutex> lock(mutex_);
    // back_ now holds the older middle picture, possibly one the reader never took; the next
    // picture overwrites it.
    std::swap(back_, middle_);
    fresh_ = true;
    // Wakes WaitFirstPicture.
    changed_.notify_all();
  }

  void Fail(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failure_.empty()) failure_ = text;
    changed_.notify_all();
  }

  void Close() {
    // Stopping the loop first joins its thread, so no callback runs during teardown. Each object
    // is then destroyed before the one it was made from.
    if (loop_ != nullptr) pw_thread_loop_stop(loop_);
    if (stream_ != nullptr) pw_stream_destroy(stream_);
    if (core_ != nullptr) pw_core_disconnect(core_);
    if (context_ != nullptr) pw_context_destroy(context_);
    if (loop_ != nullptr) pw_thread_loop_destroy(loop_);
    // Nulling makes a repeated call do nothing.
    stream_ = nullptr;
    core_ = nullptr;
    context_ = nullptr;
    loop_ = nullptr;
  }

  pw_thread_loop* loop_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  pw_stream* stream_ = nullptr;
  spa_hook listener_{};
  // Written on PipeWire's thread only.
  spa_video_format format_ = SPA_VIDEO_FORMAT_BGRx;
  spa_rectangle size_{0, 0};
  TPicture back_;
  // Guarded by mutex_: the newest picture handed over, and the failure.
  std::mutex mutex_;
  std::condition_variable changed_;
  TPicture middle_;
  bool fresh_ = false;
  std::string failure_;
  // The reader's own.
  TPicture front_;
};

}  // namespace

std::unique_ptr<TPipeWireStream> OpenPipeWireStream(int fd, uint32_t node) {
  return std::make_unique<TPipeWireVideoStream>(fd, node);
}
