#include "platform/screen/wayland_screen_source.h"

#include <chrono>
#include <string>

#include "platform/screen/frame_pacer.h"
#include "platform/screen/pipewire_stream.h"
#include "platform/screen/portal_screen_cast.h"

namespace {

// How long the compositor may take to send its first picture once sharing.
constexpr std::chrono::seconds kFirstPictureTimeout{10};

std::string RectangleText(int x, int y, int width, int height) {
  return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" +
         std::to_string(height);
}

class TWaylandScreenSource final : public TScreenSource {
 public:
  explicit TWaylandScreenSource(const TScreenOptions& options)
      : pacer_(options.frames_per_second) {
    if (options.area.kind == TScreenArea::TKind::Window && options.area.window != 0) {
      throw EScreenError(
          "a Wayland desktop does not let programs name its windows; record without a window "
          "id and pick the window in the desktop's own dialog, or record a region");
    }
    cast_ = OpenPortalScreenCast(options);
    const TPortalStream& shared = cast_->Stream();
    stream_ = OpenPipeWireStream(shared.pipewire_fd, shared.node);
    stream_->WaitFirstPicture(kFirstPictureTimeout);
    const TPixelView first = stream_->Latest();
    area_ = {0, 0, first.width, first.height};
    if (options.area.kind == TScreenArea::TKind::Region) {
      // The region is given on the desktop; the stream shows one monitor.
      area_ = {options.area.x - shared.x, options.area.y - shared.y, options.area.width,
               options.area.height};
      if (area_.x < 0 || area_.y < 0 || area_.x + area_.width > first.width ||
          area_.y + area_.height > first.height) {
        throw EScreenError(
            "cannot record the region " +
            RectangleText(options.area.x, options.area.y, options.area.width,
                          options.area.height) +
            ": it does not lie inside the shared monitor at " +
            RectangleText(shared.x, shared.y, first.width, first.height));
      }
    }
  }

  int Width() const override { return area_.width; }
  int Height() const override { return area_.height; }

  // The compositor sends a picture when the screen changes; between changes
  // the last one is still what the screen shows. So each tick of the rate
  // takes the newest picture as it stands, and a late tick is not made up.
  TScreenFrame NextFrame() override {
    const int64_t time_us = pacer_.WaitForNextSlot();
    const TPixelView picture = stream_->Latest();
    if (picture.width < area_.x + area_.width || picture.height < area_.y + area_.height) {
      throw EScreenError("the shared monitor shrank to " +
                         RectangleText(0, 0, picture.width, picture.height) +
                         " while recording");
    }
    TScreenFrame frame;
    frame.pixels = picture.SubView(area_.x, area_.y, area_.width, area_.height);
    frame.time_us = time_us;
    return frame;
  }

 private:
  struct TRectangle {
    int x, y, width, height;
  };

  std::unique_ptr<TPortalScreenCast> cast_;
  std::unique_ptr<TPipeWireStream> stream_;  // closed before the session that feeds it
  TRectangle area_{};
  TFramePacer pacer_;
};

}  // namespace

std::unique_ptr<TScreenSource> OpenWaylandScreenSource(const TScreenOptions& options) {
  return std::make_unique<TWaylandScreenSource>(options);
}
