// Rounded corners left transparent: which pixels turn transparent, and which
// index they take in each kind of frame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>

#include "assembly/frame_treatment.h"
#include "assembly/transparent_corners.h"
#include "gif/gif_color_map.h"
#include "gif/gif_sub_image.h"
#include "platform/bitmap.h"

namespace {

// The screen the corner pattern is painted on; every frame below is placed inside it by its left
// and top.
constexpr int kWidth = 120, kHeight = 90;

// A frame at (left, top) of width x height whose pixels cycle through
// `colours` indices, with a table of `entries` greys.
std::unique_ptr<TGIFSubImage> Frame(int left, int top, int width, int height, int colours, int entries) {
  auto frame = std::make_unique<TGIFSubImage>(nullptr);
  frame->Descriptor.ImageLeft = uint16_t(left);
  frame->Descriptor.ImageTop = uint16_t(top);
  frame->Descriptor.ImageWidth = uint16_t(width);
  frame->Descriptor.ImageHeight = uint16_t(height);
  // The size is taken in 64 bits before it is used to allocate the pixel buffer.
  frame->PixelsSize = int64_t(width) * height;
  frame->Pixels.reset(new uint8_t[size_t(frame->PixelsSize)]);
  // Indices cycle row by row through 0..colours-1, so every index below colours is in use, and
  // with 256 colours every index is.
  for (int i = 0; i < width * height; ++i) frame->Pixels[size_t(i)] = uint8_t(i % colours);
  TRGBQuad table[256] = {};
  // Entries are greys with equal components. When entries exceed colours, the table has unused
  // indices that a transparent colour can take.
  for (int i = 0; i < entries; ++i) table[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
  // The table is imported with exactly `entries` entries, so EntryCount starts at that value.
  frame->LocalColorMap->ImportFromRGBQuads(table, entries);
  return frame;
}

// The screen pixels RoundFrameCorners paints white on a black picture.
std::set<std::pair<int, int>> PaintedCorners() {
  TBitmap picture(kWidth, kHeight, pf24bit);
  // Every byte starts at zero, so any non-zero first byte of a pixel marks a pixel that
  // RoundFrameCorners painted.
  for (int y = 0; y < kHeight; ++y) std::memset(picture.ScanLine(y), 0, kWidth * 3);
  RoundFrameCorners(picture);
  std::set<std::pair<int, int>> painted;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (static_cast<const uint8_t*>(picture.ScanLine(y))[3 * x] != 0) painted.insert({x, y});
  return painted;
}

TEST(TransparentCorners, CornerPixelsTakeAnIndexNoOtherPixelUses) {
  const std::set<std::pair<int, int>> corners = PaintedCorners();
  ASSERT_FALSE(corners.empty());
  struct Case {
    const char* name;
    int left, top, width, height, colours, entries, transparent_in;
    // -2 means the index is not predicted and is checked only against the rules in the loop. -1
    // means no index, for a frame that touches no corner.
    int expected;  // the transparent index answered
  } cases[] = {
      {"room in the table", 0, 0, kWidth, kHeight, 10, 16, -1, 10},
      {"the frame's own transparent index", 0, 0, kWidth, kHeight, 10, 16, 3, 3},
      {"a full table gains an entry", 0, 0, kWidth, kHeight, 12, 12, -1, 12},
      {"all 256 in use: the least used gives way", 0, 0, kWidth, kHeight, 256, 256, -1, -2},
      {"a patch in a corner", 0, 60, 40, 30, 7, 8, -1, 7},
      {"a patch away from the corners", 40, 30, 40, 30, 7, 8, -1, -1},
  };
  for (const Case& c : cases) {
    auto frame = Frame(c.left, c.top, c.width, c.height, c.colours, c.entries);
    std::vector<uint8_t> before(frame->Pixels.get(), frame->Pixels.get() + frame->PixelsSize);
    const int transparent = ClearFrameCorners(*frame, c.transparent_in, kWidth, kHeight);
    if (c.expected != -2) {
      EXPECT_EQ(transparent, c.expected) << c.name;
    }
    // Any index answered must lie inside the frame's table, which may have grown by one. This also
    // holds for -1.
    ASSERT_LT(transparent, frame->LocalColorMap->EntryCount) << c.name;
    int changed = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const size_t at = size_t(y) * c.width + x;
        // Frame pixels are moved to screen coordinates by the frame's left and top, because the
        // painted set is in screen coordinates.
        const bool corner = corners.count({c.left + x, c.top + y}) != 0;
        if (corner) {
          EXPECT_EQ(frame->Pixels[at], transparent) << c.name << " at " << x << "," << y;
        } else if (frame->Pixels[at] != before[at]) {
          ++changed;
          // Only the colour that gave way moves, to its nearest neighbour.
          EXPECT_EQ(before[at], transparent) << c.name;
          EXPECT_NE(frame->Pixels[at], transparent) << c.name;
        } else {
          // An untouched pixel may still hold the transparent index only when that index is the
          // frame's own index passed in.
          EXPECT_TRUE(frame->Pixels[at] != transparent || c.transparent_in == transparent) << c.name;
        }
      }
    // Whenever the index is predicted, including -1, no pixel outside the corners changes.
    if (c.expected >= 0) {
      EXPECT_EQ(changed, 0) << c.name;
    }
  }
}

}  // namespace
