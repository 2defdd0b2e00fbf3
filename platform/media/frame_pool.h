// Pixel buffers for decoded frames, reused once every holder of a frame has
// let it go. A fresh 640 x 480 frame costs an allocation and the kernel's
// zeroing of 225 pages; a grab after a seek would pay that every time.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/bitmap.h"

namespace media_detail {

class FramePool : public std::enable_shared_from_this<FramePool> {
 public:
  // Use through a shared_ptr: images handed out keep the pool alive.
  static std::shared_ptr<FramePool> Create() { return std::shared_ptr<FramePool>(new FramePool); }

  // A frozen pf24bit DIB image of the size, its pixels left as the last
  // frame wrote them, with bytes to spare after the last row. It returns to the pool when its last holder lets go.
  // Any thread.
  std::shared_ptr<platform_detail::BitmapImage> Take(int width, int height);

 private:
  FramePool() = default;
  void Give(platform_detail::BitmapImage* image);

  // More than a frame for the grabber, one for the surface and one being
  // converted is rarely free at once; beyond this, buffers are freed.
  static constexpr size_t kMaxFree = 4;
  static constexpr size_t kConverterSlack = 256;
  std::mutex mutex_;
  std::vector<std::unique_ptr<platform_detail::BitmapImage>> free_;
};

}  // namespace media_detail
