#include "assembly/transparent_corners.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "assembly/frame_treatment.h"
#include "gif/gif_color_map.h"
#include "gif/gif_sub_image.h"
#include "platform/bitmap.h"

namespace {

// Per row of the screen, how many pixels the corners cover from the left
// and from the right edge.
struct TCornerRuns {
  int width = 0;
  int height = 0;
  std::vector<int> left, right;
};

// The corners exactly as RoundFrameCorners paints them: painted white on a
// black picture of the screen's size and read back.
TCornerRuns MeasureCorners(int width, int height) {
  TBitmap picture(width, height, pf24bit);
  const TMutablePixelView view = picture.MutableView();
  for (int y = 0; y < height; ++y) std::fill_n(view.Row(y), size_t(width) * 3, uint8_t(0));
  RoundFrameCorners(picture);
  TCornerRuns runs{width, height, std::vector<int>(size_t(height)), std::vector<int>(size_t(height))};
  const TPixelView painted = picture.View();
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = painted.Row(y);
    int left = 0, right = 0;
    while (left < width && row[left * 3] != 0) ++left;
    while (right < width - left && row[(width - 1 - right) * 3] != 0) ++right;
    runs.left[size_t(y)] = left;
    runs.right[size_t(y)] = right;
  }
  return runs;
}

// The runs of a screen size, measured once and kept with the few used last
// (a build has one screen size; the lock lets workers share them).
std::shared_ptr<const TCornerRuns> CornersOf(int width, int height) {
  static std::mutex lock;
  static std::list<std::shared_ptr<const TCornerRuns>> kept;
  const std::lock_guard<std::mutex> guard(lock);
  for (const auto& runs : kept)
    if (runs->width == width && runs->height == height) return runs;
  kept.push_front(std::make_shared<const TCornerRuns>(MeasureCorners(width, height)));
  if (kept.size() > 4) kept.pop_back();
  return kept.front();
}

// Calls visit(index byte) for each pixel of the frame inside the corners
// (`inside` true) or outside them.
template <class Visit>
void ForEachPixel(TGIFSubImage& frame, const TCornerRuns& runs, bool inside, Visit visit) {
  const int left = frame.ImageLeft(), top = frame.ImageTop();
  const int width = frame.Descriptor.ImageWidth, height = frame.Descriptor.ImageHeight;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = frame.Pixels.get() + size_t(y) * width;
    const int sy = top + y;
    const bool on_screen = sy >= 0 && sy < runs.height;
    const int corner_left = on_screen ? runs.left[size_t(sy)] : 0;
    const int corner_right = on_screen ? runs.width - runs.right[size_t(sy)] : runs.width;
    for (int x = 0; x < width; ++x) {
      const int sx = left + x;
      if ((sx < corner_left || sx >= corner_right) == inside) visit(row[x]);
    }
  }
}

int Distance(const uint8_t* a, const uint8_t* b) {
  const int r = a[0] - b[0], g = a[1] - b[1], bl = a[2] - b[2];
  return r * r + g * g + bl * bl;
}

// An index for the transparent pixels, given how often each index is used
// outside the corners.
int FreeIndex(TGIFSubImage& frame, const TCornerRuns& runs, const int64_t uses[256]) {
  TGIFColorMap& table = *frame.LocalColorMap;
  for (int i = 0; i < table.EntryCount; ++i)
    if (uses[i] == 0) return i;
  if (table.EntryCount < 256) return table.AppendColor(0);
  // All 256 in use: the least used colour gives way to its nearest neighbour.
  const int least = int(std::min_element(uses, uses + 256) - uses);
  const uint8_t* colours = table.Entries.get();
  int nearest = least == 0 ? 1 : 0;
  for (int i = 0; i < 256; ++i)
    if (i != least && Distance(colours + i * 3, colours + least * 3) < Distance(colours + nearest * 3, colours + least * 3))
      nearest = i;
  ForEachPixel(frame, runs, false, [&](uint8_t& index) {
    if (index == least) index = uint8_t(nearest);
  });
  return least;
}

}  // namespace

int ClearFrameCorners(TGIFSubImage& frame, int transparent_index, int screen_width, int screen_height) {
  if (frame.Pixels == nullptr || screen_width <= 0 || screen_height <= 0 || !frame.LocalColorMap) {
    return transparent_index;
  }
  const std::shared_ptr<const TCornerRuns> runs = CornersOf(screen_width, screen_height);
  bool any = false;
  ForEachPixel(frame, *runs, true, [&](uint8_t&) { any = true; });
  if (!any) return transparent_index;
  int transparent = transparent_index;
  if (transparent < 0) {
    int64_t uses[256] = {};
    ForEachPixel(frame, *runs, false, [&](uint8_t& index) { ++uses[index]; });
    transparent = FreeIndex(frame, *runs, uses);
  }
  ForEachPixel(frame, *runs, true, [&](uint8_t& index) { index = uint8_t(transparent); });
  return transparent;
}
