#include "colour/screen_areas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Largest difference over the three channels of two pixels.
int StepSize(const uint8_t* a, const uint8_t* b) {
  return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

}  // namespace

bool TScreenAreas::Scan(const TPixelView& picture) {
  width_ = picture.width;
  height_ = picture.height;
  columns_ = (width_ + kBlockSize - 1) / kBlockSize;
  rows_ = (height_ + kBlockSize - 1) / kBlockSize;
  const size_t count = size_t(columns_) * size_t(rows_);
  steps_.assign(count, TSteps{});
  blocks_.assign(count, 0);
  row_.resize(size_t(std::max(width_, 0)));
  picture_ = picture;
  if (picture.Empty()) return false;

  // Each pixel's steps to its right and lower neighbours, counted in its block.
  auto count_step = [](TSteps& steps, const uint8_t* a, const uint8_t* b) {
    const int step = StepSize(a, b);
    if (step == 0)
      ++steps.equal;
    else if (step <= kGentleStep)
      ++steps.gentle;
    else
      ++steps.sharp;
  };
  for (int y = 0; y < height_; ++y) {
    const uint8_t* row = picture.Row(y);
    const uint8_t* below = y + 1 < height_ ? picture.Row(y + 1) : nullptr;
    TSteps* band = steps_.data() + size_t(y / kBlockSize) * size_t(columns_);
    for (int x = 0; x < width_; ++x) {
      TSteps& steps = band[x / kBlockSize];
      const uint8_t* pixel = row + 3 * x;
      if (x + 1 < width_) count_step(steps, pixel, pixel + 3);
      if (below) count_step(steps, pixel, below + 3 * x);
    }
  }

  // A block is judged with the blocks around it, so that a gradient whose
  // steps are far apart is not taken for a flat area between two steps;
  // where even those show no step, with the blocks around them.
  bool any = false;
  for (int by = 0; by < rows_; ++by)
    for (int bx = 0; bx < columns_; ++bx) {
      TSteps sum = Around(bx, by, 1);
      if (sum.gentle + sum.sharp == 0) sum = Around(bx, by, 3);
      const uint32_t pairs = sum.equal + sum.gentle + sum.sharp;
      const bool screen = 2 * sum.equal >= pairs && sum.gentle <= sum.sharp;
      blocks_[size_t(by) * size_t(columns_) + size_t(bx)] = screen ? 1 : 0;
      any = any || screen;
    }
  return any;
}

TScreenAreas::TSteps TScreenAreas::Around(int bx, int by, int radius) const {
  TSteps sum;
  for (int y = std::max(by - radius, 0); y <= std::min(by + radius, rows_ - 1); ++y)
    for (int x = std::max(bx - radius, 0); x <= std::min(bx + radius, columns_ - 1); ++x) {
      const TSteps& s = steps_[size_t(y) * size_t(columns_) + size_t(x)];
      sum.equal += s.equal;
      sum.gentle += s.gentle;
      sum.sharp += s.sharp;
    }
  return sum;
}

const uint8_t* TScreenAreas::Row(int y) {
  const uint8_t* blocks = blocks_.data() + size_t(y / kBlockSize) * size_t(columns_);
  const uint8_t* row = picture_.Row(y);
  const uint8_t* above = y > 0 ? picture_.Row(y - 1) : nullptr;
  const uint8_t* below = y + 1 < height_ ? picture_.Row(y + 1) : nullptr;
  auto same = [](const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 3) == 0; };
  for (int x = 0; x < width_; ++x) {
    uint8_t flag = 0;
    if (blocks[x / kBlockSize]) {
      const uint8_t* pixel = row + 3 * x;
      flag = (x > 0 && same(pixel, pixel - 3)) || (x + 1 < width_ && same(pixel, pixel + 3)) ||
             (above && same(pixel, above + 3 * x)) || (below && same(pixel, below + 3 * x));
    }
    row_[size_t(x)] = flag;
  }
  return row_.data();
}
