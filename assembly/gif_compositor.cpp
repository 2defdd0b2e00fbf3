/*
 * Composites the frames of an animated GIF onto one Bgr24 logical screen, the way a viewer plays
 * them. The constructor sizes the screen from the image and checks it against the reader's memory
 * budget. Each Draw first undoes the previous frame through Dispose, using the disposal and area
 * it recorded. It then records the new frame's disposal and clipped area, saves the pixels under
 * it when they must be put back, and paints its indices. Frames must be drawn in playing order,
 * because each call builds on the state the previous one left.
 */
#include "assembly/gif_compositor.h"

#include <algorithm>
#include <cstring>

#include "gif/gif_color_map.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_reader.h"
#include "gif/gif_sub_image.h"
#include "gif/painter_disposal.h"
#include "platform/exceptions.h"

// Negative sizes from the image are clamped to 0.
TGifCompositor::TGifCompositor(TGIFImage& image)
    : width_(std::max(0, image.GetWidth())), height_(std::max(0, image.GetHeight())) {
  // The logical screen comes from the file: a huge one over tiny frames is
  // refused as the reader refuses frames past its budget.
  if (int64_t(width_) * height_ * 3 > GIFLoadMemoryBudget) {
    // Shifting right by 20 states the budget in whole mebibytes, rounded down.
    throw EInvalidGraphic("The GIF's screen of " + std::to_string(width_) + "x" + std::to_string(height_) +
                          " pixels exceeds the memory budget of " + std::to_string(GIFLoadMemoryBudget >> 20) + " MB");
  }
  // The screen has three bytes per pixel, all zero, so it starts black.
  screen_.assign(size_t(width_) * height_ * 3, 0);
}

void TGifCompositor::Dispose() {
  const size_t row_bytes = size_t(drawn_.width) * 3;
  // Nothing was drawn before the first call, or when the last frame had no usable pixels, so there
  // is nothing to undo.
  if (drawn_.width <= 0 || drawn_.height <= 0) return;
  for (int y = 0; y < drawn_.height; ++y) {
    uint8_t* row = screen_.data() + (size_t(drawn_.top + y) * width_ + drawn_.left) * 3;
    // Any other disposal leaves the frame on the screen.
    if (disposal_ == painter_disposal::kToBackground) {
      std::memset(row, 0, row_bytes);
    } else if (disposal_ == painter_disposal::kToPrevious) {
      // under_ holds drawn_.height rows of row_bytes, saved by Draw for this same area.
      std::memcpy(row, under_.data() + y * row_bytes, row_bytes);
    }
  }
}

TPixelView TGifCompositor::Draw(TGIFSubImage& frame) {
  Dispose();
  const TGIFGraphicControlExtension* control = frame.ControlExtension;
  disposal_ = painter_disposal::Effective(control ? control->FrameDisposal() : 0);
  // -1 matches no index from 0 to 255, so without the flag every pixel is painted.
  const int transparent = control && control->TransparentFlag() ? control->TransparentIndex() : -1;

  // The frame's rectangle cut to the screen.
  const int frame_width = frame.Descriptor.ImageWidth, frame_height = frame.Descriptor.ImageHeight;
  // A frame that starts past the right or bottom edge gets a width or height of 0 below, so
  // nothing is drawn.
  const int left = std::min<int>(frame.ImageLeft(), width_), top = std::min<int>(frame.ImageTop(), height_);
  drawn_ = {left, top, std::min(frame_width, width_ - left), std::min(frame_height, height_ - top)};
  // A frame whose pixel buffer is missing or shorter than its descriptor's size draws nothing, but
  // its disposal is still recorded for the next call.
  if (frame.Pixels == nullptr || frame.PixelsSize < int64_t(frame_width) * frame_height) drawn_.width = 0;

  const size_t row_bytes = size_t(std::max(drawn_.width, 0)) * 3;
  // Only kToPrevious needs the pixels under the frame, and they must be saved before the frame
  // paints over them.
  if (disposal_ == painter_disposal::kToPrevious && drawn_.width > 0) {
    under_.resize(row_bytes * drawn_.height);
    for (int y = 0; y < drawn_.height; ++y)
      std::memcpy(under_.data() + y * row_bytes, screen_.data() + (size_t(top + y) * width_ + left) * 3, row_bytes);
  }

  // The colour of each index; black past the table's end.
  uint8_t colours[256][3] = {};
  // The table holds RGB triples; they are swapped to BGR to match the screen.
  if (const TGIFColorMap* map = frame.ActiveColorMap(); map != nullptr && map->Entries) {
    const int count = std::min(map->EntryCount, 256);
    for (int i = 0; i < count; ++i) {
      colours[i][0] = map->Entries[i * 3 + 2];  // blue
      colours[i][1] = map->Entries[i * 3 + 1];  // green
      colours[i][2] = map->Entries[i * 3];      // red
    }
  }
  // Rows of the frame advance by its full width, not by the clipped one.
  for (int y = 0; y < drawn_.height && drawn_.width > 0; ++y) {
    const uint8_t* indices = frame.Pixels.get() + size_t(y) * frame_width;
    uint8_t* out = screen_.data() + (size_t(top + y) * width_ + left) * 3;
    for (int x = 0; x < drawn_.width; ++x, out += 3) {
      const int index = indices[x];
      if (index == transparent) continue;
      std::memcpy(out, colours[index], 3);
    }
  }
  // The view points into screen_ itself, so the next Draw changes what it shows.
  return TPixelView{TPixelLayout::Bgr24, width_, height_, ptrdiff_t(width_) * 3, screen_.data()};
}

int32_t ViewerDelayMs(TGIFSubImage& frame) {
  const int delay = frame.ControlExtension ? frame.ControlExtension->DelayCentiseconds() : 0;
  // A delay of 5 hundredths gives 50 ms; a delay of 0 or 1 gives 100 ms.
  return delay < 2 ? 100 : delay * 10;
}
