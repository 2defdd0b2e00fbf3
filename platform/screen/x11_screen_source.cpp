/*
 * Opens FFmpeg's x11grab capture device on an X display for the whole screen, a region or one
 * window, and hands out one picture per paced slot. The constructor registers the capture devices,
 * fills the device options, opens the input, and reads the stream's size and pixel format. It
 * builds a converter only when the pixels are not 32-bit BGR. NextFrame waits for the pacer, reads
 * one packet, and either points the frame at the packet's bytes or converts them into a buffer the
 * source owns. Either way the frame's pixels stay valid only until the next NextFrame call.
 */
#include "platform/screen/x11_screen_source.h"

#include <mutex>

#include "platform/screen/capture_devices.h"
#include "platform/screen/frame_pacer.h"
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace {

// Faster than any rate a recording asks for (1 to 60): the device never waits.
constexpr int kDeviceFramesPerSecond = 1000;

// The zeroed buffer has FFmpeg's own maximum size for error text, so a long message is cut rather
// than overrun.
std::string AvErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Names the area in error messages; a region at 10,20 of 640 by 480 reads "the region 10,20
// 640x480". The final return is reached only for a kind outside the three cases.
std::string AreaText(const TScreenArea& area) {
  switch (area.kind) {
    case TScreenArea::TKind::Screen:
      return "the screen";
    case TScreenArea::TKind::Region:
      return "the region " + std::to_string(area.x) + "," + std::to_string(area.y) + " " +
             std::to_string(area.width) + "x" + std::to_string(area.height);
    case TScreenArea::TKind::Window:
      return "window " + std::to_string(area.window);
  }
  return {};
}

class TX11ScreenSource final : public TScreenSource {
 public:
  TX11ScreenSource(const std::string& display, const TScreenOptions& options)
      : pacer_(options.frames_per_second) {
    // Built first so that every error below names both the area and the display.
    const std::string what = AreaText(options.area) + " of display " + display;
    // The device's own log lines would repeat what the errors below say.
    static std::once_flag once;
    // The log level is process-wide, so it is set once for every source, even when sources are
    // opened on several threads.
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
    // An empty answer means the devices are ready; otherwise it is the reason, prefixed to the
    // message.
    const std::string not_loaded = RegisterCaptureDevices();
    if (!not_loaded.empty()) throw EScreenError(not_loaded + " to record " + what);
    const AVInputFormat* device = av_find_input_format("x11grab");
    if (device == nullptr) throw EScreenError("FFmpeg has no x11grab device to record " + what);
    AVDictionary* settings = nullptr;
    // The device would keep its own pace and, when woken late, hand over
    // the pictures it owes back to back; it is asked for pictures as fast as
    // it can, and paced here instead.
    av_dict_set_int(&settings, "framerate", kDeviceFramesPerSecond, 0);
    av_dict_set_int(&settings, "draw_mouse", options.pointer ? 1 : 0, 0);
    switch (options.area.kind) {
      case TScreenArea::TKind::Screen:
        break;
      // The region is a size string "WxH" plus the offset of its top-left corner; the whole screen
      // leaves these options at the device's defaults.
      case TScreenArea::TKind::Region: {
        const std::string size =
            std::to_string(options.area.width) + "x" + std::to_string(options.area.height);
        av_dict_set(&settings, "video_size", size.c_str(), 0);
        av_dict_set_int(&settings, "grab_x", options.area.x, 0);
        av_dict_set_int(&settings, "grab_y", options.area.y, 0);
        break;
      }
      case TScreenArea::TKind::Window:
        av_dict_set_int(&settings, "window_id", static_cast<int64_t>(options.area.window), 0);
        break;
    }
    // On failure FFmpeg frees the context and leaves input_ null, so nothing needs closing before
    // this throw. The options are freed in every case.
    const int opened = avformat_open_input(&input_, display.c_str(), device, &settings);
    av_dict_free(&settings);
    if (opened < 0) throw EScreenError("cannot record " + what + ": " + AvErrorText(opened));
    if (input_->nb_streams != 1) {
      Close();
      throw EScreenError("cannot record " + what + ": the device gave no picture stream");
    }
    const AVStream* stream = input_->streams[0];
    // Read once; NextFrame assumes that every packet holds one picture of this size and format.
    width_ = stream->codecpar->width;
    height_ = stream->codecpar->height;
    format_ = static_cast<AVPixelFormat>(stream->codecpar->format);
    packet_ = av_packet_alloc();
    if (packet_ == nullptr) {
      Close();
      throw EScreenError("cannot record " + what + ": out of memory");
    }
    // A 24-bit display gives 32-bit pixels, handed on as they are; other
    // depths are converted to 24-bit rows (a repacking: colours stay exact).
    if (format_ != AV_PIX_FMT_BGR0 && format_ != AV_PIX_FMT_BGRA) {
      // Same size in and out with point sampling, so the scaler only repacks pixels.
      convert_ = sws_getContext(width_, height_, format_, width_, height_, AV_PIX_FMT_BGR24,
                                SWS_POINT, nullptr, nullptr, nullptr);
      if (convert_ == nullptr) {
        const char* name = av_get_pix_fmt_name(format_);
        Close();
        throw EScreenError("cannot record " + what + ": its pixel format " +
                           std::string(name ? name : "?") + " cannot be converted");
      }
      // One 24-bit row per line, with no padding: 1920x1080 needs 6,220,800 bytes. The buffer
      // stays empty when no converter is built.
      pixels_.resize(size_t(width_) * height_ * 3);
    }
    // Stored last, because only NextFrame uses it.
    what_ = what;
  }

  ~TX11ScreenSource() override { Close(); }

  int Width() const override { return width_; }
  int Height() const override { return height_; }

  TScreenFrame NextFrame() override {
    // The stamp is the paced slot, taken before the read, not the moment the picture arrived.
    const int64_t time_us = pacer_.WaitForNextSlot();
    // Releases the previous packet, so the pixels of the last frame handed out become invalid
    // here.
    av_packet_unref(packet_);
    const int read = av_read_frame(input_, packet_);
    if (read < 0) throw EScreenError("recording " + what_ + " failed: " + AvErrorText(read));
    uint8_t* source[4] = {};
    int source_stride[4] = {};
    // With alignment 1 this fills the plane pointers and strides over the packet's bytes and
    // answers the bytes one picture needs. A shorter packet is refused instead of read past its
    // end; BGR0 at 1920x1080 needs 8,294,400 bytes.
    const int needed =
        av_image_fill_arrays(source, source_stride, packet_->data, format_, width_, height_, 1);
    if (needed < 0 || packet_->size < needed) {
      throw EScreenError("recording " + what_ + " failed: a picture came short");
    }
    TScreenFrame frame;
    frame.pixels.width = width_;
    frame.pixels.height = height_;
    if (convert_ == nullptr) {
      frame.pixels.layout = TPixelLayout::Bgrx32;
      // No conversion: the 32-bit rows are handed on in place, with stride width*4.
      frame.pixels.stride = source_stride[0];
      frame.pixels.pixels = source[0];
    } else {
      // The 24-bit target is a single plane; the unused plane pointers stay null.
      uint8_t* target[4] = {pixels_.data()};
      const int target_stride[4] = {width_ * 3};
      sws_scale(convert_, source, source_stride, 0, height_, target, target_stride);
      frame.pixels.layout = TPixelLayout::Bgr24;
      frame.pixels.stride = width_ * 3;
      frame.pixels.pixels = pixels_.data();
    }
    frame.time_us = time_us;
    return frame;
  }

 private:
  // Called from every failing path after the input opens and from the destructor. Each free call
  // here accepts a null and nulls its pointer, so a partial or repeated Close does no harm.
  void Close() {
    av_packet_free(&packet_);
    sws_freeContext(convert_);
    convert_ = nullptr;
    avformat_close_input(&input_);
  }

  AVFormatContext* input_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* convert_ = nullptr;
  AVPixelFormat format_ = AV_PIX_FMT_NONE;
  int width_ = 0, height_ = 0;
  std::string what_;
  std::vector<uint8_t> pixels_;
  TFramePacer pacer_;
};

}  // namespace

std::unique_ptr<TScreenSource> OpenX11ScreenSource(const std::string& display,
                                                   const TScreenOptions& options) {
  return std::make_unique<TX11ScreenSource>(display, options);
}
