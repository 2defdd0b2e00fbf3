#include "colour/screen_areas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "colour/vector_width.h"

namespace {

// Marks the steps between the pixels `a` and `b` of `count` pairs, 3 bytes a
// pixel: adds 1 to equal[k] where pair k is equal and to gentle[k] where it
// differs gently. One long loop without a branch, which vectorises: natural
// pictures make any branch a guess.
VAGLO_INLINE_BODY void MarkStepsBody(const uint8_t* a, const uint8_t* b, int count, uint8_t* equal,
                                     uint8_t* gentle) {
  for (int k = 0; k < count; ++k) {
    const int d0 = std::abs(a[3 * k] - b[3 * k]), d1 = std::abs(a[3 * k + 1] - b[3 * k + 1]),
              d2 = std::abs(a[3 * k + 2] - b[3 * k + 2]);
    const uint8_t step = uint8_t(std::max(d0, std::max(d1, d2)));
    equal[k] = uint8_t(equal[k] + (step == 0));
    gentle[k] = uint8_t(gentle[k] + (uint8_t(step - 1) < TScreenAreas::kGentleStep));
  }
}

VAGLO_AVX2 void MarkStepsAvx2(const uint8_t* a, const uint8_t* b, int count, uint8_t* equal, uint8_t* gentle) {
  MarkStepsBody(a, b, count, equal, gentle);
}

void MarkStepsBaseline(const uint8_t* a, const uint8_t* b, int count, uint8_t* equal, uint8_t* gentle) {
  MarkStepsBody(a, b, count, equal, gentle);
}

void MarkSteps(const uint8_t* a, const uint8_t* b, int count, uint8_t* equal, uint8_t* gentle) {
  if (UseAvx2())
    MarkStepsAvx2(a, b, count, equal, gentle);
  else
    MarkStepsBaseline(a, b, count, equal, gentle);
}

// The sum of `count` marks (at most 8, each at most 2).
uint32_t SumMarks(const uint8_t* marks, int count) {
  if (count == 8) {
    uint64_t bytes;
    std::memcpy(&bytes, marks, 8);
    return uint32_t((bytes * 0x0101010101010101u) >> 56);  // no byte's partial sum passes 255
  }
  uint32_t sum = 0;
  for (int k = 0; k < count; ++k) sum += marks[k];
  return sum;
}

}  // namespace

bool TScreenAreas::Scan(const TPixelView& picture) {
  FWidth = picture.width;
  FHeight = picture.height;
  FColumns = (FWidth + kBlockSize - 1) / kBlockSize;
  FRows = (FHeight + kBlockSize - 1) / kBlockSize;
  const size_t count = size_t(FColumns) * size_t(FRows);
  FSteps.assign(count, TSteps{});
  FBlocks.assign(count, 0);
  FRow.resize(size_t(std::max(FWidth, 0)));
  FPicture = picture;
  if (picture.Empty()) return false;

  // Each pixel's steps to its right and lower neighbours, marked a row at a
  // time, then counted in its block.
  static_assert(kBlockSize == 8, "SumMarks adds eight marks at once");
  FEqualMarks.resize(size_t(FWidth));
  FGentleMarks.resize(size_t(FWidth));
  for (int y = 0; y < FHeight; ++y) {
    const uint8_t* row = picture.Row(y);
    const uint8_t* below = y + 1 < FHeight ? picture.Row(y + 1) : nullptr;
    std::fill(FEqualMarks.begin(), FEqualMarks.end(), 0);
    std::fill(FGentleMarks.begin(), FGentleMarks.end(), 0);
    MarkSteps(row, row + 3, FWidth - 1, FEqualMarks.data(), FGentleMarks.data());
    if (below) MarkSteps(row, below, FWidth, FEqualMarks.data(), FGentleMarks.data());
    TSteps* band = FSteps.data() + size_t(y / kBlockSize) * size_t(FColumns);
    for (int bx = 0; bx < FColumns; ++bx) {
      TSteps& steps = band[bx];
      const int x0 = bx * kBlockSize, x1 = std::min(x0 + kBlockSize, FWidth);
      steps.Equal += SumMarks(FEqualMarks.data() + x0, x1 - x0);
      steps.Gentle += SumMarks(FGentleMarks.data() + x0, x1 - x0);
      steps.Pairs += uint32_t(std::min(x1, FWidth - 1) - x0);  // pairs with a right neighbour
      if (below) steps.Pairs += uint32_t(x1 - x0);
    }
  }

  // A block is judged with the blocks around it, so that a gradient whose
  // steps are far apart is not taken for a flat area between two steps;
  // where even those show no step, with the blocks around them.
  bool any = false;
  for (int by = 0; by < FRows; ++by)
    for (int bx = 0; bx < FColumns; ++bx) {
      TSteps sum = Around(bx, by, 1);
      if (sum.Equal == sum.Pairs) sum = Around(bx, by, 3);
      const uint32_t sharp = sum.Pairs - sum.Equal - sum.Gentle;
      const bool screen = 2 * sum.Equal >= sum.Pairs && sum.Gentle <= sharp;
      FBlocks[size_t(by) * size_t(FColumns) + size_t(bx)] = screen ? 1 : 0;
      any = any || screen;
    }
  return any;
}

TScreenAreas::TSteps TScreenAreas::Around(int bx, int by, int radius) const {
  TSteps sum;
  for (int y = std::max(by - radius, 0); y <= std::min(by + radius, FRows - 1); ++y)
    for (int x = std::max(bx - radius, 0); x <= std::min(bx + radius, FColumns - 1); ++x) {
      const TSteps& s = FSteps[size_t(y) * size_t(FColumns) + size_t(x)];
      sum.Equal += s.Equal;
      sum.Gentle += s.Gentle;
      sum.Pairs += s.Pairs;
    }
  return sum;
}

const uint8_t* TScreenAreas::Row(int y) {
  const uint8_t* blocks = FBlocks.data() + size_t(y / kBlockSize) * size_t(FColumns);
  const uint8_t* row = FPicture.Row(y);
  const uint8_t* above = y > 0 ? FPicture.Row(y - 1) : nullptr;
  const uint8_t* below = y + 1 < FHeight ? FPicture.Row(y + 1) : nullptr;
  auto same = [](const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 3) == 0; };
  for (int bx = 0; bx < FColumns; ++bx) {
    const int x0 = bx * kBlockSize, x1 = std::min(x0 + kBlockSize, FWidth);
    if (!blocks[bx]) {
      std::memset(FRow.data() + x0, 0, size_t(x1 - x0));
      continue;
    }
    for (int x = x0; x < x1; ++x) {
      const uint8_t* pixel = row + 3 * x;
      FRow[size_t(x)] = (x > 0 && same(pixel, pixel - 3)) || (x + 1 < FWidth && same(pixel, pixel + 3)) ||
                        (above && same(pixel, above + 3 * x)) || (below && same(pixel, below + 3 * x));
    }
  }
  return FRow.data();
}
