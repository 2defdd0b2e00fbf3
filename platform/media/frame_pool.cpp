#include "platform/media/frame_pool.h"

#include <algorithm>

namespace media_detail {

using platform_detail::BitmapImage;

std::shared_ptr<BitmapImage> FramePool::Take(int width, int height) {
  std::unique_ptr<BitmapImage> image;
  {
    std::lock_guard lock(mutex_);
    auto same_size = std::find_if(free_.begin(), free_.end(), [&](const auto& free) {
      return free->width == width && free->height == height;
    });
    if (same_size != free_.end()) {
      image = std::move(*same_size);
      free_.erase(same_size);
    }
  }
  if (!image) {
    image = std::make_unique<BitmapImage>();
    image->width = width;
    image->height = height;
    image->format = pf24bit;
    image->handle_type = bmDIB;
    image->frozen = true;
    // The converter's vector code writes whole blocks of pixels, up to a few
    // dozen bytes past the end of the last row; the slack takes them.
    // Reserved first, so that adding it does not move the pixels.
    image->bits.reserve(static_cast<size_t>(image->Stride()) * static_cast<size_t>(height) + kConverterSlack);
    image->Allocate();
    image->bits.resize(image->bits.size() + kConverterSlack);
  }
  return std::shared_ptr<BitmapImage>(image.release(),
                                      [pool = shared_from_this()](BitmapImage* done) { pool->Give(done); });
}

void FramePool::Give(BitmapImage* image) {
  std::unique_ptr<BitmapImage> owned(image);
  std::lock_guard lock(mutex_);
  if (free_.size() >= kMaxFree) free_.erase(free_.begin());  // the oldest size goes first
  free_.push_back(std::move(owned));
}

}  // namespace media_detail
