/*
 * Tests the colour table of a frame: how its storage grows, lookups with and without the
 * sorted-by-use flag, the bit depth an entry count needs, and warnings and errors on bad indices.
 * It also covers conversion to and from palettes and RGB quads, reordering by pixel use, and deep
 * copying. Each test builds a bare frame on a throwaway image and works on that frame's local map.
 */
#include "gif/gif_color_map.h"

#include <gtest/gtest.h>

#include "gif/gif_extensions.h"
#include "gif_test_support.h"
#include "platform/gif_exception.h"

namespace {

TEST(GifColorMap, GrowsInStepsUpTo256EntriesAndNoFurther) {
  TGIFImage image;
  TGIFSubImage frame(&image);
  TGIFColorMap& map = *frame.LocalColorMap;
  std::vector<int> steps;
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(map.AppendColor(RGB(uint8_t(i), 0, 0)), i);
    // Allocated is recorded only when it changes, so steps holds each distinct capacity once, in
    // the order it was reached.
    if (steps.empty() || steps.back() != map.Allocated) steps.push_back(map.Allocated);
  }
  // Capacity starts at 16 and then grows in steps of 32: 16, 32, 64, 96 and so on up to 256, nine
  // values in all.
  std::vector<int> expected = {16};
  for (int a = 32; a <= 256; a += 32) expected.push_back(a);
  EXPECT_EQ(steps, expected);
  try {
    map.AppendColor(clWhite);
    FAIL() << "no error";
  } catch (const GIFException& e) {
    EXPECT_STREQ(e.what(), "Color table overflow");
  }
  // The failed append leaves the table full at 256 entries.
  EXPECT_EQ(map.EntryCount, 256);
}

TEST(GifColorMap, FindsTheLastMatchUnlessSortedByUse) {
  TGIFImage image;
  TGIFSubImage frame(&image);
  TGIFColorMap& map = *frame.LocalColorMap;
  for (int i = 0; i < 10; ++i) map.AppendColor(i == 3 || i == 7 ? clRed : RGB(0, uint8_t(i), 0));
  // Red sits at indices 3 and 7. Without the flag the search returns the later match, 7; with
  // SortedByUse set it returns the first, 3.
  EXPECT_EQ(map.FindColor(clRed), 7);
  map.SortedByUse = true;
  EXPECT_EQ(map.FindColor(clRed), 3);
  EXPECT_EQ(map.FindColor(clBlue), -1);
  // The missing blue is appended at index 10, and appending clears SortedByUse.
  EXPECT_EQ(map.FindOrAppendColor(clBlue), 10);
  EXPECT_FALSE(map.SortedByUse) << "appending clears the sort flag";
}

TEST(GifColorMap, NeedsTheFewestBitsForItsEntries) {
  // Each pair is an entry count and the bits it needs: ceil(log2(count)), with at least one bit
  // for a non-empty table and 0 bits for an empty one. For example, 17 entries need 5 bits because
  // 16 < 17 <= 32.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {16, 4}, {17, 5}, {256, 8}};
  for (auto [entries, bits] : cases) {
    TGIFImage image;
    TGIFSubImage frame(&image);
    for (int i = 0; i < entries; ++i) frame.LocalColorMap->AppendColor(clBlack);
    EXPECT_EQ(frame.LocalColorMap->DepthBits(), bits) << entries;
  }
}

TEST(GifColorMap, ReportsBadIndices) {
  TGIFImage image;
  WarningLog log;
  log.Attach(image);
  TGIFSubImage frame(&image);
  TGIFColorMap& map = *frame.LocalColorMap;

  // Empty table: warning, then error.
  try {
    map.ColorAt(0);
    FAIL() << "no error";
  } catch (const GIFException& e) {
    EXPECT_STREQ(e.what(), "Color table is empty");
  }
  EXPECT_EQ(log.messages, std::vector<std::string>{"Invalid color index"});

  map.AppendColor(RGB(1, 2, 3));
  map.AppendColor(RGB(4, 5, 6));
  map.AppendColor(RGB(7, 8, 9));
  log.messages.clear();
  // With 3 entries, index 5 only warns and yields entry 0. The in-range read does not warn, so
  // exactly one message is logged.
  EXPECT_EQ(map.ColorAt(5), RGB(1, 2, 3));
  EXPECT_EQ(map.ColorAt(2), RGB(7, 8, 9));
  EXPECT_EQ(log.messages, std::vector<std::string>{"Invalid color index"});

  // Unlike ColorAt, RemoveColor throws for an index out of range on either side.
  for (int bad : {-1, 3}) {
    try {
      map.RemoveColor(bad);
      ADD_FAILURE() << "no error for " << bad;
    } catch (const GIFException& e) {
      EXPECT_STREQ(e.what(), "Invalid color index");
    }
  }
  // Removing index 0 shifts the other entries down one place.
  map.RemoveColor(0);
  EXPECT_EQ(map.EntryCount, 2);
  EXPECT_EQ(map.ColorAt(0), RGB(4, 5, 6));
}

TEST(GifColorMap, ImportsPalettesAndQuadsAndMakesPalettes) {
  TGIFImage image;
  TGIFSubImage frame(&image);
  TGIFColorMap& map = *frame.LocalColorMap;
  const TRGBQuad quads[2] = {{10, 20, 30, 0}, {40, 50, 60, 0}};  // blue, green, red
  // Import swaps the byte order, so the quad {40, 50, 60} reads back as RGB(60, 50, 40).
  map.ImportFromRGBQuads(quads, 2);
  ASSERT_EQ(map.EntryCount, 2);
  EXPECT_EQ(map.ColorAt(1), RGB(60, 50, 40));

  HPALETTE palette = map.CreatePaletteHandle();
  ASSERT_NE(palette, nullptr);
  TPaletteEntry entries[2];
  ASSERT_EQ(GetPaletteEntries(palette, 0, 2, entries), 2u);
  // Palette entries hold red, green and blue in that order and carry PC_NOCOLLAPSE, so entry 0 is
  // {30, 20, 10}.
  EXPECT_EQ(entries[0], (TPaletteEntry{30, 20, 10, PC_NOCOLLAPSE}));

  map.EmptyMap();
  // An empty table yields no palette handle.
  EXPECT_EQ(map.CreatePaletteHandle(), nullptr);
  map.ImportFromPalette(palette);
  EXPECT_EQ(map.EntryCount, 2);
  EXPECT_EQ(map.ColorAt(0), RGB(30, 20, 10));
  // The test owns the returned palette handle and frees it.
  DeleteObject(palette);
}

TEST(GifColorMap, OrdersEntriesByUseAndDropsUnusedOnes) {
  TGIFImage image;
  // The pixels 2,2,2,0,0,3 use entry 2 three times, entry 0 twice, entry 3 once and entry 1 never.
  TGIFSubImage* frame = AddIndexedFrame(image, 6, 1, 4, {2, 2, 2, 0, 0, 3});
  auto* gce = new TGIFGraphicControlExtension(frame);
  frame->ExtensionBlocks->Append(gce);
  gce->SetTransparentFlag(true);
  gce->SetTransparentIndex(3);
  const TColor before[4] = {frame->LocalColorMap->ColorAt(0), frame->LocalColorMap->ColorAt(1),
                            frame->LocalColorMap->ColorAt(2), frame->LocalColorMap->ColorAt(3)};

  // Entries are ordered by falling use and unused ones are dropped. Old entries 2, 0 and 3 become
  // 0, 1 and 2, the pixels are remapped to 0,0,0,1,1,2, and the transparent index 3 follows its
  // colour to 2.
  EXPECT_TRUE(frame->LocalColorMap->OptimizeOrder());
  EXPECT_TRUE(frame->LocalColorMap->SortedByUse);
  ASSERT_EQ(frame->LocalColorMap->EntryCount, 3) << "entry 1 is unused";
  EXPECT_EQ(frame->LocalColorMap->ColorAt(0), before[2]);
  EXPECT_EQ(frame->LocalColorMap->ColorAt(1), before[0]);
  EXPECT_EQ(frame->LocalColorMap->ColorAt(2), before[3]);
  EXPECT_EQ(std::vector<uint8_t>(frame->Pixels.get(), frame->Pixels.get() + 6),
            (std::vector<uint8_t>{0, 0, 0, 1, 1, 2}));
  EXPECT_EQ(gce->TransparentIndex(), 2);

  // Already in order: nothing changes.
  EXPECT_FALSE(frame->LocalColorMap->OptimizeOrder());
}

TEST(GifColorMap, AssignCopiesIntoAnIndependentTable) {
  TGIFImage image;
  TGIFSubImage a(&image), b(&image);
  for (int i = 0; i < 20; ++i) a.LocalColorMap->AppendColor(RGB(uint8_t(i), 1, 2));
  a.LocalColorMap->SortedByUse = true;
  b.LocalColorMap->Assign(a.LocalColorMap.get());
  EXPECT_EQ(b.LocalColorMap->EntryCount, 20);
  // Allocated is 32 for 20 entries, the growth step that covers 20.
  EXPECT_EQ(b.LocalColorMap->Allocated, 32);
  EXPECT_TRUE(b.LocalColorMap->SortedByUse);
  // Changing the source afterwards leaves the copy's entry 5 as it was, so the two tables share no
  // entries.
  a.LocalColorMap->SetColorAt(5, clWhite);
  EXPECT_EQ(b.LocalColorMap->ColorAt(5), RGB(5, 1, 2));
}

}  // namespace
