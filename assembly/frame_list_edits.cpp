/*
 * Computes each list edit as a new order of old indices, which ApplyOrder turns into the new list,
 * and compares frame files pixel for pixel. The row-based edits first pass their rows through
 * RowSet, so rows outside the list and repeated rows are dropped and the selection is visited in
 * ascending order. RemoveIdenticalFrames and TrimStillEnds take the picture comparison as a
 * callback, which SameFrameFiles can serve.
 */
#include "assembly/frame_list_edits.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "capture/frame_files.h"
#include "platform/bitmap.h"

namespace {

// A std::set both drops repeated rows and sorts them, which MoveFrames relies on to insert the
// moved frames in list order.
std::set<int> RowSet(const TFrameList& list, const std::vector<int>& rows) {
  std::set<int> set;
  for (int row : rows)
    if (row >= 0 && row < int(list.frames.size())) set.insert(row);
  return set;
}

}  // namespace

TFrameList ApplyOrder(const TFrameList& list, const std::vector<int>& order) {
  TFrameList edited = list;
  edited.frames.clear();
  for (int i : order)
    if (i >= 0 && i < int(list.frames.size())) edited.frames.push_back(list.frames[size_t(i)]);
  return edited;
}

std::vector<int> DeleteFrames(const TFrameList& list, const std::vector<int>& rows) {
  const std::set<int> gone = RowSet(list, rows);
  std::vector<int> order;
  for (int i = 0; i < int(list.frames.size()); ++i)
    if (!gone.count(i)) order.push_back(i);
  return order;
}

std::vector<int> DuplicateFrames(const TFrameList& list, const std::vector<int>& rows) {
  const std::set<int> twice = RowSet(list, rows);
  std::vector<int> order;
  for (int i = 0; i < int(list.frames.size()); ++i) {
    order.push_back(i);
    if (twice.count(i)) order.push_back(i);
  }
  return order;
}

std::vector<int> MoveFrames(const TFrameList& list, const std::vector<int>& rows, int before) {
  const std::set<int> moved = RowSet(list, rows);
  const int count = int(list.frames.size());
  // A negative target means the start, and one past the end means the end.
  before = std::clamp(before, 0, count);
  std::vector<int> order;
  for (int i = 0; i <= count; ++i) {
    // The loop runs one step past the end so that before == count still inserts the block. For
    // example, rows {1,3} with before 0 on four frames gives [1,3,0,2].
    if (i == before) order.insert(order.end(), moved.begin(), moved.end());
    if (i < count && !moved.count(i)) order.push_back(i);
  }
  return order;
}

std::vector<int> KeepEveryNth(const TFrameList& list, int n) {
  std::vector<int> order;
  // An n of zero or less steps by 1 and keeps every frame; n = 3 on seven frames keeps 0, 3 and 6.
  for (int i = 0; i < int(list.frames.size()); i += std::max(n, 1)) order.push_back(i);
  return order;
}

std::vector<int> RemoveIdenticalFrames(const TFrameList& list, const TSameFrames& same, int32_t latency_ms,
                                       std::vector<int32_t>& delays) {
  std::vector<int> order;
  delays.clear();
  for (int i = 0; i < int(list.frames.size()); ++i) {
    const TFrameEntry& frame = list.frames[size_t(i)];
    // A delay of 0 or less stands for latency_ms.
    const int32_t shown = frame.delay_ms > 0 ? frame.delay_ms : latency_ms;
    // The comparison is with the frame just before, removed or not, so a run of equal frames folds
    // into its first frame, which gets the whole run's time.
    if (i > 0 && same(list.frames[size_t(i - 1)], frame)) {
      delays.back() += shown;
      continue;
    }
    order.push_back(i);
    delays.push_back(shown);
  }
  return order;
}

std::vector<int> TrimStillEnds(const TFrameList& list, const TSameFrames& same) {
  // On an empty list last is -1 and both loops are skipped, giving an empty order; a list of
  // all-equal frames shrinks to its last frame.
  int first = 0, last = int(list.frames.size()) - 1;
  while (first < last && same(list.frames[size_t(first)], list.frames[size_t(first + 1)])) ++first;
  while (last > first && same(list.frames[size_t(last)], list.frames[size_t(last - 1)])) --last;
  std::vector<int> order;
  for (int i = first; i <= last; ++i) order.push_back(i);
  return order;
}

void SetFrameDelays(TFrameList& list, const std::vector<int>& rows, int32_t delay_ms) {
  // A negative delay is stored as 0, the value that means the build's latency.
  for (int row : RowSet(list, rows)) list.frames[size_t(row)].delay_ms = std::max<int32_t>(delay_ms, 0);
}

bool SameFrameFiles(const TFrameEntry& a, const TFrameEntry& b) {
  // Entries naming one file match without reading it.
  if (a.file_name == b.file_name) return true;
  TBitmap first, second;
  try {
    ReadFrameFile(a.file_name, first);
    ReadFrameFile(b.file_name, second);
  } catch (const std::exception&) {
    // A file that fails to read makes the pair unequal, so no edit drops it as a duplicate.
    return false;
  }
  const TPixelView x = first.View(), y = second.View();
  // The sizes and the layout must agree first; rows are then compared over width * PixelBytes
  // bytes, so bytes past each row's pixels are not compared.
  if (x.width != y.width || x.height != y.height || x.layout != y.layout) return false;
  for (int row = 0; row < x.height; ++row)
    if (std::memcmp(x.Row(row), y.Row(row), size_t(x.width) * x.PixelBytes()) != 0) return false;
  return true;
}
