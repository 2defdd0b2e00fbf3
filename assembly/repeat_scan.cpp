/*
 * Compares a frame's pixels with the previous frame's by the colours their indices stand for,
 * counts the repeats, and picks an index that no changed pixel uses to mark them. ScanRepeats
 * supplies the count and the index, UseTransparency decides whether to use them, and
 * ReplaceRepeats then writes that index over the repeating pixels of a working copy.
 */
#include "assembly/repeat_scan.h"

TRepeatScanResult ScanRepeats(const TIndexedFrameView& current, const TIndexedFrameView& previous) {
  TRepeatScanResult result;
  std::array<uint8_t, 256> used{};
  const uint32_t* cur_colours = current.colours.data();
  const uint32_t* prev_colours = previous.colours.data();
  int64_t equal = 0;
  for (int y = 0; y < current.height; ++y) {
    const uint8_t* c = current.Row(y);
    const uint8_t* p = previous.Row(y);
    for (int x = 0; x < current.width; ++x) {
      if (cur_colours[c[x]] == prev_colours[p[x]]) {
        ++equal;
      } else {
        // Only changed pixels mark an index as taken; an index used only by repeating pixels may
        // still be chosen, since those pixels become transparent.
        used[c[x]] = 1;
      }
    }
  }
  result.equal_count = equal;
  // Only entries of the current table are candidates; with a colour_count of 0, top is -1 and no
  // index is found.
  const int top = current.colour_count > 256 ? 255 : current.colour_count - 1;
  // Searching downward returns the highest free entry.
  for (int k = top; k >= 0; --k) {
    if (!used[k]) {
      result.transparent_index = k;
      break;
    }
  }
  return result;
}

bool UseTransparency(int width, int height, const TRepeatScanResult& scan) {
  // A 100x50 frame gives 1500, so at least 1501 pixels must repeat.
  const int64_t threshold = static_cast<int64_t>(height) * width * 3 / 10;
  return scan.transparent_index >= 0 && scan.equal_count > threshold;
}

void ReplaceRepeats(const TIndexedFrameView& current, const TIndexedFrameView& previous,
                    uint8_t* work_first_row, ptrdiff_t work_stride, uint8_t transparent_index) {
  const uint32_t* cur_colours = current.colours.data();
  const uint32_t* prev_colours = previous.colours.data();
  for (int y = 0; y < current.height; ++y) {
    uint8_t* w = work_first_row + work_stride * y;
    const uint8_t* p = previous.Row(y);
    for (int x = 0; x < current.width; ++x) {
      // The test reads the working copy, which starts equal to current's rows, so it finds the
      // same repeats ScanRepeats counted.
      if (cur_colours[w[x]] == prev_colours[p[x]]) w[x] = transparent_index;
    }
  }
}
