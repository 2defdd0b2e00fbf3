// The editor's edits of a frame list, as orders over the old list and the
// lists they make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembly/frame_list_edits.h"
#include "capture/frame_files.h"
#include "platform/bitmap.h"
#include "tests/support/temp_folder.h"

namespace {

// Frames whose file names are the letters of `pictures`: equal letters show
// the same picture. Frame i has delay 10 * (i + 1) ms; '0' delays take the latency.
TFrameList Frames(const std::string& pictures) {
  TFrameList list;
  for (size_t i = 0; i < pictures.size(); ++i) {
    TFrameEntry entry;
    entry.file_name = std::string(1, pictures[i]);
    // Delays run 10, 20, 30, … ms, so the expected delays below are sums of these.
    entry.delay_ms = int32_t(10 * (i + 1));
    list.frames.push_back(entry);
  }
  return list;
}

// Compares frames by file name only, so equal letters count as the same picture for
// RemoveIdenticalFrames and TrimStillEnds.
bool SameLetter(const TFrameEntry& a, const TFrameEntry& b) { return a.file_name == b.file_name; }

std::string Letters(const TFrameList& list) {
  std::string letters;
  for (const TFrameEntry& f : list.frames) letters += f.file_name;
  return letters;
}

// Each edit returns an order, a list of indices into the old list, rather than a new list. The
// cases show that repeated and out-of-range indices in a deletion (3 twice, 9, -1) are ignored.
// Moved frames land in ascending order before the old frame at the target: removing 0 and 4 from
// 0..5 leaves 1 2 3 5, and inserting them before 2 gives 1 0 4 2 3 5, whatever order they were
// selected in.
TEST(FrameListEdits, EachEditGivesTheNewOrder) {
  const TFrameList list = Frames("abcdef");
  struct Case {
    const char* name;
    std::vector<int> order;
    std::vector<int> expected;
  } cases[] = {
      {"delete", DeleteFrames(list, {1, 3, 3, 9, -1}), {0, 2, 4, 5}},
      {"delete all", DeleteFrames(list, {0, 1, 2, 3, 4, 5}), {}},
      {"duplicate", DuplicateFrames(list, {0, 4}), {0, 0, 1, 2, 3, 4, 4, 5}},
      {"move to the front", MoveFrames(list, {3, 5}, 0), {3, 5, 0, 1, 2, 4}},
      {"move to the end", MoveFrames(list, {0, 2}, 6), {1, 3, 4, 5, 0, 2}},
      {"move into the middle", MoveFrames(list, {4, 0}, 2), {1, 0, 4, 2, 3, 5}},
      {"move onto itself", MoveFrames(list, {2}, 2), {0, 1, 2, 3, 4, 5}},
      {"every 2nd", KeepEveryNth(list, 2), {0, 2, 4}},
      {"every 4th", KeepEveryNth(list, 4), {0, 4}},
      {"every 1st", KeepEveryNth(list, 1), {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.order, c.expected) << c.name;
  // ApplyOrder keeps repeats and drops indices outside the list: 5, 0, 0 survive as "faa", while 7
  // and -2 vanish.
  EXPECT_EQ(Letters(ApplyOrder(list, {5, 0, 0, 7, -2})), "faa");
}

// For "aaabccd" the runs merge with summed delays: a 10+20+30 = 60, b 40, c 50+60 = 110, d 70.
// Trimming only thins the still runs at the two ends to one frame, so the middle "cc" stays.
TEST(FrameListEdits, IdenticalAndStillFramesGo) {
  struct Case {
    const char* pictures;
    const char* without_identical;
    std::vector<int32_t> delays;  // of the frames kept, with the time of those removed
    const char* trimmed;
  } cases[] = {
      {"aaabccd", "abcd", {60, 40, 110, 70}, "abccd"},
      {"abcd", "abcd", {10, 20, 30, 40}, "abcd"},
      {"aaaa", "a", {100}, "a"},
      {"abbbcc", "abc", {10, 90, 110}, "abbbc"},
      {"", "", {}, ""},
  };
  for (const Case& c : cases) {
    TFrameList list = Frames(c.pictures);
    std::vector<int32_t> delays;
    const TFrameList unique = ApplyOrder(list, RemoveIdenticalFrames(list, SameLetter, 250, delays));
    EXPECT_EQ(Letters(unique), c.without_identical) << c.pictures;
    EXPECT_EQ(delays, c.delays) << c.pictures;
    EXPECT_EQ(Letters(ApplyOrder(list, TrimStillEnds(list, SameLetter))), c.trimmed) << c.pictures;
  }
  // A frame without a delay of its own counts the latency.
  TFrameList list = Frames("aab");
  list.frames[1].delay_ms = 0;
  std::vector<int32_t> delays;
  RemoveIdenticalFrames(list, SameLetter, 250, delays);
  // The zero delay counts as the latency, so the merged "aa" gets 10 + 250 = 260.
  EXPECT_EQ(delays, (std::vector<int32_t>{260, 30}));

  // Index 7 lies past the three frames and is ignored; frame 1 keeps its delay.
  SetFrameDelays(list, {0, 2, 7}, 500);
  EXPECT_EQ(list.frames[0].delay_ms, 500);
  EXPECT_EQ(list.frames[1].delay_ms, 0);
  EXPECT_EQ(list.frames[2].delay_ms, 500);
}

TEST(FrameListEdits, FrameFilesAreComparedPixelForPixel) {
  TempFolder folder;
  // Writes a gradient frame, optionally with one pixel of the last row set to a colour the
  // gradient never takes there, so two files differ in exactly one pixel.
  auto write = [&](const std::string& name, int changed_x) {
    TBitmap picture(16, 12, pf24bit);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) picture.SetPixel(x, y, RGB(uint8_t(x * 9), uint8_t(y * 20), 77));
    if (changed_x >= 0) picture.SetPixel(changed_x, 11, RGB(0, 0, 1));
    WriteFrameFile(picture, folder / name);
    TFrameEntry entry;
    entry.file_name = folder / name;
    return entry;
  };
  const TFrameEntry a = write("a.bmp", -1), same = write("same.bmp", -1), other = write("other.bmp", 15);
  TFrameEntry missing;
  missing.file_name = folder / "missing.bmp";
  EXPECT_TRUE(SameFrameFiles(a, same));
  EXPECT_FALSE(SameFrameFiles(a, other));
  // A file that cannot be read compares as different rather than failing the call.
  EXPECT_FALSE(SameFrameFiles(a, missing));
  EXPECT_TRUE(SameFrameFiles(a, a));
}

}  // namespace
