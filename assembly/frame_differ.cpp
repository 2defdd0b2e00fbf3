/*
 * Finds which pixels of a frame differ from the shown canvas beyond the tolerance, then serves
 * that one change to two copies. FindChanges scans each row from both ends to get the bounding
 * rectangle and fills the changed mask over it. CopyChangedRect then cuts the rectangle out,
 * padding unchanged pixels with a neighbour's colour. KeepChanged writes only the changed pixels
 * back into a canvas, so both copies must take the change found against the same frame.
 */
#include "assembly/frame_differ.h"

#include <algorithm>
#include <cstring>

void TShownCanvas::Reset(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // Every byte zero is a black canvas, three bytes a pixel; negative sizes give an empty one.
  pixels_.assign(size_t(width_) * size_t(height_) * 3, 0);
}

TPixelView TShownCanvas::View() const {
  return TPixelView{TPixelLayout::Bgr24, width_, height_, ptrdiff_t(width_) * 3, pixels_.data(),
                    nullptr, 0};
}

TMutablePixelView TShownCanvas::MutableView() {
  return TMutablePixelView{TPixelLayout::Bgr24, width_, height_, ptrdiff_t(width_) * 3,
                           pixels_.data(), nullptr, 0};
}

void FindChanges(TPixelView shown, TPixelView frame, int tolerance, TFrameChange& change) {
  // Only the area both pictures cover is compared.
  const int width = std::min(shown.width, frame.width);
  const int height = std::min(shown.height, frame.height);
  // Sentinels: the first changed row narrows them through min and max, and a bottom still -1 means
  // nothing changed.
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = shown.Row(y);
    const uint8_t* f = frame.Row(y);
    int first = -1, last = -1;
    for (int x = 0; x < width; ++x) {
      if (ColourDistance(s + 3 * x, f + 3 * x) > tolerance) {
        first = x;
        break;
      }
    }
    if (first < 0) continue;
    // The scan from the right stops at `first`, which itself differs, so `last` is always found.
    for (int x = width - 1; x >= first; --x) {
      if (ColourDistance(s + 3 * x, f + 3 * x) > tolerance) {
        last = x;
        break;
      }
    }
    left = std::min(left, first);
    right = std::max(right, last);
    // Only the first changed row sets top, since rows come top down.
    if (top > y) top = y;
    bottom = y;
  }
  if (bottom < 0) {
    change.left = change.top = change.width = change.height = 0;
    change.changed.clear();
    return;
  }
  change.left = left;
  change.top = top;
  change.width = right - left + 1;
  change.height = bottom - top + 1;
  // resize reuses the buffer's capacity from the last call.
  change.changed.resize(size_t(change.width) * size_t(change.height));
  for (int y = 0; y < change.height; ++y) {
    const uint8_t* s = shown.Row(top + y) + 3 * left;
    const uint8_t* f = frame.Row(top + y) + 3 * left;
    uint8_t* m = change.changed.data() + size_t(y) * size_t(change.width);
    // The mask is recomputed over the whole rectangle, as it holds unchanged pixels too. Changes
    // at (2,1) and (5,3) give left 2, top 1, width 4, height 3.
    for (int x = 0; x < change.width; ++x) m[x] = ColourDistance(s + 3 * x, f + 3 * x) > tolerance;
  }
}

void CopyChangedRect(TPixelView frame, const TFrameChange& change, TMutablePixelView out) {
  if (change.Empty()) return;
  // The first changed pixel stands in for the unchanged ones before it.
  const uint8_t* held = nullptr;
  // A non-empty change from FindChanges holds a changed pixel, so this sets held.
  for (int y = 0; y < change.height && !held; ++y) {
    for (int x = 0; x < change.width; ++x) {
      if (change.Changed(x, y)) {
        held = frame.Row(change.top + y) + 3 * (change.left + x);
        break;
      }
    }
  }
  uint8_t last[3] = {held[0], held[1], held[2]};
  for (int y = 0; y < change.height; ++y) {
    const uint8_t* f = frame.Row(change.top + y) + 3 * change.left;
    const uint8_t* m = change.changed.data() + size_t(y) * size_t(change.width);
    uint8_t* o = out.Row(y);
    for (int x = 0; x < change.width; ++x) {
      // `last` carries over from the end of one row into the next.
      if (m[x]) std::memcpy(last, f + 3 * x, 3);
      std::memcpy(o + 3 * x, last, 3);
    }
  }
}

// An empty change has height 0, so nothing is copied.
void KeepChanged(TPixelView frame, const TFrameChange& change, TMutablePixelView picture) {
  for (int y = 0; y < change.height; ++y) {
    const uint8_t* f = frame.Row(change.top + y) + 3 * change.left;
    const uint8_t* m = change.changed.data() + size_t(y) * size_t(change.width);
    uint8_t* p = picture.Row(change.top + y) + 3 * change.left;
    for (int x = 0; x < change.width; ++x)
      if (m[x]) std::memcpy(p + 3 * x, f + 3 * x, 3);
  }
}
