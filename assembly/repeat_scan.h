// The "Smaller Size" repeat scan: which pixels of a frame repeat the previous frame,
// and which palette index the changed pixels leave free to mark them transparent.
//
// Every frame carries its own colour table, so two equal indices may stand for
// different colours and two different indices for the same one. A pixel repeats
// when the colour its index stands for in the current frame's table equals the
// colour of the previous frame's index in the previous frame's table. With one
// shared table (grey scale) this is exactly the comparison of the indices.
//
// These are plain loops over rows of 8-bit indices; the caller owns the rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Rows of one 8-bit frame and the colours its indices stand for (0x00RRGGBB).
// Entries past the frame's table hold kNoColour, which matches nothing.
struct TIndexedFrameView {
  static constexpr uint32_t kNoColour = 0xFF000000u;

  const uint8_t* first_row = nullptr;  // row 0, the top row
  ptrdiff_t stride = 0;                // bytes from row y to row y + 1 (may be negative)
  int width = 0;
  int height = 0;
  int colour_count = 0;                // entries of the frame's table
  std::array<uint32_t, 256> colours{};

  const uint8_t* Row(int y) const { return first_row + stride * y; }
};

struct TRepeatScanResult {
  int64_t equal_count = 0;     // pixels that repeat the previous frame
  int transparent_index = -1;  // highest index no changed pixel uses, -1 for none
};

// Scans `current` against `previous` (the same size). The transparent index is the
// highest entry of the current table that no changed pixel uses.
TRepeatScanResult ScanRepeats(const TIndexedFrameView& current, const TIndexedFrameView& previous);

// True when the frame should be added with transparency: strictly more than 30 %
// of its pixels repeat and some index is free.
bool UseTransparency(int width, int height, const TRepeatScanResult& scan);

// Writes `transparent_index` into `work` (rows shaped like `current`) wherever the
// current frame repeats the previous one. `work` starts as a copy of current's rows.
void ReplaceRepeats(const TIndexedFrameView& current, const TIndexedFrameView& previous,
                    uint8_t* work_first_row, ptrdiff_t work_stride, uint8_t transparent_index);
