/*
 * Turns a GIF frame into an indexed view with packed RGB colours and, in TRepeatStage::Process,
 * compares each frame with a saved copy of the previous one. When UseTransparency agrees, repeated
 * pixels become one transparent index. previous_ always points into previous_rows_, which holds
 * the previous frame's indices from before their replacement, so frames must arrive in animation
 * order.
 */
#include "assembly/repeat_stage.h"

#include <cstring>
#include <utility>

#include "gif/gif_sub_image.h"

TIndexedFrameView IndexedViewOf(const TGIFSubImage& frame) {
  TIndexedFrameView view;
  view.first_row = frame.Pixels.get();
  view.stride = frame.ImageWidth();
  view.width = frame.ImageWidth();
  view.height = frame.ImageHeight();
  view.colours.fill(TIndexedFrameView::kNoColour);
  const TGIFColorMap* map = frame.ActiveColorMap();
  view.colour_count = map ? map->EntryCount : 0;
  // Each entry is three bytes; colours past 256 are not read, and a frame without a colour map
  // gets no colours.
  for (int k = 0; k < view.colour_count && k < 256; ++k) {
    const uint8_t* rgb = map->Entries.get() + 3 * k;
    view.colours[k] = (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
  }
  return view;
}

int TRepeatStage::Process(TGIFSubImage& frame, const TFrameOptions& options) {
  if (!options.smaller_size || frame.IsEmptyFrame()) return -1;
  const TIndexedFrameView current = IndexedViewOf(frame);
  TRepeatScanResult scan;
  if (has_previous_ && previous_.width == current.width && previous_.height == current.height) {
    scan = ScanRepeats(current, previous_);
  }
  // The next frame is compared with this one as reduced, before its repeats go.
  const size_t size = size_t(current.width) * size_t(current.height);
  spare_rows_.resize(size);
  std::memcpy(spare_rows_.data(), current.first_row, size);
  const bool transparent = UseTransparency(current.width, current.height, scan);
  if (transparent) {
    ReplaceRepeats(current, previous_, frame.Pixels.get(), current.stride,
                   static_cast<uint8_t>(scan.transparent_index));
  }
  // Swapping reuses both buffers; spare_rows_ now holds the older copy, which the next call
  // overwrites.
  std::swap(previous_rows_, spare_rows_);
  previous_ = current;
  // current still points into the frame's own pixels, so the saved view is moved onto the owned
  // copy.
  previous_.first_row = previous_rows_.data();
  has_previous_ = true;
  return transparent ? scan.transparent_index : -1;
}
