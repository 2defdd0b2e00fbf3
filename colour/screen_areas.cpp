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

// same[k] = 1 where pixel k of `a` equals pixel k of `b` (3 bytes a pixel), 0
// elsewhere.
VAGLO_INLINE_BODY void MarkSameBody(const uint8_t* a, const uint8_t* b, int count, uint8_t* same) {
  for (int k = 0; k < count; ++k)
    same[k] = uint8_t((a[3 * k] == b[3 * k]) & (a[3 * k + 1] == b[3 * k + 1]) & (a[3 * k + 2] == b[3 * k + 2]));
}

VAGLO_AVX2 void MarkSameAvx2(const uint8_t* a, const uint8_t* b, int count, uint8_t* same) {
  MarkSameBody(a, b, count, same);
}

void MarkSameBaseline(const uint8_t* a, const uint8_t* b, int count, uint8_t* same) {
  MarkSameBody(a, b, count, same);
}

void MarkSame(const uint8_t* a, const uint8_t* b, int count, uint8_t* same) {
  if (UseAvx2())
    MarkSameAvx2(a, b, count, same);
  else
    MarkSameBaseline(a, b, count, same);
}

// A pixel's flag: the mask of its block and whether it equals its right,
// left, upper or lower neighbour (sameRight[x - 1]: the left one equals it).
void CombineSame(const uint8_t* sameRight, const uint8_t* sameAbove, const uint8_t* sameBelow,
                 const uint8_t* mask, int width, uint8_t* flags) {
  if (width <= 0) return;
  flags[0] = uint8_t((sameRight[0] | sameAbove[0] | sameBelow[0]) & mask[0]);
  for (int x = 1; x < width; ++x)
    flags[x] = uint8_t((sameRight[x] | sameRight[x - 1] | sameAbove[x] | sameBelow[x]) & mask[x]);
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
  Begin(picture);
  if (!picture.Empty())
    for (int y = 0; y < FHeight; ++y) ScanRow(y);
  return Judge();
}

void TScreenAreas::Begin(const TPixelView& picture) {
  FWidth = picture.width;
  FHeight = picture.height;
  FColumns = (FWidth + kBlockSize - 1) / kBlockSize;
  FRows = (FHeight + kBlockSize - 1) / kBlockSize;
  const size_t count = size_t(FColumns) * size_t(FRows);
  FSteps.assign(count, TSteps{});
  FBlocks.assign(count, 0);
  const size_t width = size_t(std::max(FWidth, 0));
  for (std::vector<uint8_t>* row : {&FRow, &FSameRight, &FSameAbove, &FSameBelow, &FMask}) row->resize(width);
  FMaskBand = -1;
  FPicture = picture;
  FEqualMarks.resize(width);
  FGentleMarks.resize(width);
}

// A pixel's steps to its right and lower neighbours, marked for the row,
// then counted in its block.
void TScreenAreas::ScanRow(int y) {
  static_assert(kBlockSize == 8, "SumMarks adds eight marks at once");
  const uint8_t* row = FPicture.Row(y);
  const uint8_t* below = y + 1 < FHeight ? FPicture.Row(y + 1) : nullptr;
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

bool TScreenAreas::Judge() {
  if (FPicture.Empty()) return false;

  // Totals of the blocks above and left of each block corner, so that the
  // steps around a block are four look-ups whatever the radius.
  const size_t stride = size_t(FColumns) + 1;
  FTotals.assign(stride * (size_t(FRows) + 1), TSteps{});
  for (int by = 0; by < FRows; ++by) {
    TSteps row;
    for (int bx = 0; bx < FColumns; ++bx) {
      const TSteps& s = FSteps[size_t(by) * size_t(FColumns) + size_t(bx)];
      row.Equal += s.Equal;
      row.Gentle += s.Gentle;
      row.Pairs += s.Pairs;
      const TSteps& up = FTotals[size_t(by) * stride + size_t(bx) + 1];
      FTotals[(size_t(by) + 1) * stride + size_t(bx) + 1] = {up.Equal + row.Equal, up.Gentle + row.Gentle,
                                                              up.Pairs + row.Pairs};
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
  const int x0 = std::max(bx - radius, 0), x1 = std::min(bx + radius, FColumns - 1) + 1;
  const int y0 = std::max(by - radius, 0), y1 = std::min(by + radius, FRows - 1) + 1;
  const size_t stride = size_t(FColumns) + 1;
  const TSteps& a = FTotals[size_t(y0) * stride + size_t(x0)];
  const TSteps& b = FTotals[size_t(y0) * stride + size_t(x1)];
  const TSteps& c = FTotals[size_t(y1) * stride + size_t(x0)];
  const TSteps& d = FTotals[size_t(y1) * stride + size_t(x1)];
  return {d.Equal - b.Equal - c.Equal + a.Equal, d.Gentle - b.Gentle - c.Gentle + a.Gentle,
          d.Pairs - b.Pairs - c.Pairs + a.Pairs};
}

const uint8_t* TScreenAreas::Row(int y) {
  // One mask byte a pixel for the band of blocks the row lies in: 0xFF in
  // screen-like blocks, 0 elsewhere.
  const int band = y / kBlockSize;
  if (band != FMaskBand) {
    const uint8_t* blocks = FBlocks.data() + size_t(band) * size_t(FColumns);
    FBandHasScreen = false;
    for (int x = 0; x < FWidth; ++x) {
      FMask[size_t(x)] = blocks[x / kBlockSize] ? 0xFF : 0;
      FBandHasScreen = FBandHasScreen || blocks[x / kBlockSize];
    }
    FMaskBand = band;
  }
  if (!FBandHasScreen) {
    std::memset(FRow.data(), 0, FRow.size());
    return FRow.data();
  }
  const uint8_t* row = FPicture.Row(y);
  uint8_t* right = FSameRight.data();
  MarkSame(row, row + 3, FWidth - 1, right);
  right[FWidth - 1] = 0;
  if (y > 0)
    MarkSame(row, FPicture.Row(y - 1), FWidth, FSameAbove.data());
  else
    std::fill(FSameAbove.begin(), FSameAbove.end(), 0);
  if (y + 1 < FHeight)
    MarkSame(row, FPicture.Row(y + 1), FWidth, FSameBelow.data());
  else
    std::fill(FSameBelow.begin(), FSameBelow.end(), 0);
  CombineSame(FSameRight.data(), FSameAbove.data(), FSameBelow.data(), FMask.data(), FWidth, FRow.data());
  return FRow.data();
}
