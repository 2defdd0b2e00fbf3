#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "assembly/repeat_scan.h"

namespace {

// A frame of width x height indices with its own 256-entry table.
struct Frame {
  int width, height;
  std::vector<uint8_t> pixels;
  std::array<uint32_t, 256> colours;

  Frame(int w, int h) : width(w), height(h), pixels(size_t(w) * h) {
    for (int k = 0; k < 256; ++k) colours[k] = uint32_t(k) * 0x010101u;  // grey table
  }
  TIndexedFrameView View() const {
    TIndexedFrameView v;
    v.first_row = pixels.data();
    v.stride = width;
    v.width = width;
    v.height = height;
    v.colour_count = 256;
    v.colours = colours;
    return v;
  }
};

TEST(RepeatScan, AStillPictureRepeatsEverywhereAndFrees255) {
  Frame a(16, 10), b(16, 10);
  std::iota(a.pixels.begin(), a.pixels.end(), 0);
  b.pixels = a.pixels;
  const TRepeatScanResult scan = ScanRepeats(b.View(), a.View());
  EXPECT_EQ(scan.equal_count, 160);
  EXPECT_EQ(scan.transparent_index, 255);
  EXPECT_TRUE(UseTransparency(16, 10, scan));

  std::vector<uint8_t> work = b.pixels;
  ReplaceRepeats(b.View(), a.View(), work.data(), 16, 255);
  EXPECT_EQ(work, std::vector<uint8_t>(160, 255));
}

TEST(RepeatScan, ThirtyPercentRule) {
  // 10 x 10 pixels: 30 repeats exactly stay opaque, 31 make the frame transparent.
  for (int repeats : {29, 30, 31}) {
    Frame a(10, 10), b(10, 10);
    for (int i = 0; i < 100; ++i) b.pixels[i] = i < repeats ? 0 : 1;
    const TRepeatScanResult scan = ScanRepeats(b.View(), a.View());
    EXPECT_EQ(scan.equal_count, repeats);
    EXPECT_EQ(scan.transparent_index, 255);
    EXPECT_EQ(UseTransparency(10, 10, scan), repeats > 30) << repeats;
  }
}

TEST(RepeatScan, ChangedPixelsUsingEveryIndexLeaveNoneFree) {
  Frame a(256, 2), b(256, 2);
  for (int x = 0; x < 256; ++x) {
    a.pixels[x] = uint8_t(x + 1);  // row 0 changes in every pixel, each index once
    b.pixels[x] = uint8_t(x);
  }
  const TRepeatScanResult scan = ScanRepeats(b.View(), a.View());
  EXPECT_EQ(scan.equal_count, 256);  // row 1 repeats: half the frame
  EXPECT_EQ(scan.transparent_index, -1);
  EXPECT_FALSE(UseTransparency(256, 2, scan));
}

TEST(RepeatScan, ComparesColoursNotIndicesWhenPalettesDiffer) {
  // Previous frame: index 5 is red. Current frame: index 5 is blue, index 9 is red.
  Frame prev(4, 1), cur(4, 1);
  prev.colours[5] = 0xFF0000;
  cur.colours[5] = 0x0000FF;
  cur.colours[9] = 0xFF0000;
  prev.pixels = {5, 5, 5, 7};
  cur.pixels = {5, 9, 9, 7};  // pixel 0 changed colour under the same index
  const TRepeatScanResult scan = ScanRepeats(cur.View(), prev.View());
  EXPECT_EQ(scan.equal_count, 3);
  EXPECT_EQ(scan.transparent_index, 255);

  std::vector<uint8_t> work = cur.pixels;
  ReplaceRepeats(cur.View(), prev.View(), work.data(), 4, 255);
  EXPECT_EQ(work, (std::vector<uint8_t>{5, 255, 255, 255}));
}

TEST(RepeatScan, FreeIndexStaysInsideASmallerTable) {
  Frame a(2, 1), b(2, 1);
  a.pixels = {0, 1};
  b.pixels = {1, 1};
  TIndexedFrameView cur = b.View();
  cur.colour_count = 4;
  for (int k = 4; k < 256; ++k) cur.colours[k] = TIndexedFrameView::kNoColour;
  EXPECT_EQ(ScanRepeats(cur, a.View()).transparent_index, 3);
}

}  // namespace
