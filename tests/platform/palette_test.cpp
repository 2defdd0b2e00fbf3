/*
 * Tests palette creation, querying, nearest-colour matching and deletion, along with the stock and
 * halftone palettes, the handle check and the display depth. Deleted and stock handles must refuse
 * a delete. Two tests change state other tests can see, the last error code and the display depth,
 * and set it back before they end.
 */
#include "platform/palette.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>

namespace {

TEST(Palette, CreateQueryDelete) {
  TLogPalette log;
  log.palNumEntries = 3;
  log.palPalEntry[2] = {7, 8, 9, PC_NOCOLLAPSE};
  // Only entry 2 is given a colour, so the queries below check that entry alone.
  HPALETTE palette = CreatePalette(&log);
  ASSERT_NE(palette, nullptr);
  // A null buffer asks for the number of entries only.
  EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 3u);
  TPaletteEntry out[4];
  // Starting at index 1 and asking for 4 yields only the 2 entries that exist (1 and 2), so out[1]
  // holds entry 2.
  EXPECT_EQ(GetPaletteEntries(palette, 1, 4, out), 2u);
  EXPECT_EQ(out[1], (TPaletteEntry{7, 8, 9, PC_NOCOLLAPSE}));
  // (8, 8, 8) is one step from (7, 8, 9) on two channels, and that entry is expected to win.
  EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(8, 8, 8)), 2u);
  EXPECT_TRUE(DeleteObject(palette));
  // A deleted handle is recognised: no second delete, no entries.
  EXPECT_FALSE(DeleteObject(palette));
  EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 0u);

  // Zero entries and 257 entries are both refused with a null handle.
  log.palNumEntries = 0;
  EXPECT_EQ(CreatePalette(&log), nullptr);
  EXPECT_EQ(CreatePaletteFromEntries(std::vector<TPaletteEntry>(257)), nullptr);
}

TEST(Palette, StockDefaultHasTheTwentyStaticColoursAndCannotBeDeleted) {
  auto stock = HPALETTE(GetStockObject(DEFAULT_PALETTE));
  ASSERT_EQ(GetPaletteEntries(stock, 0, 0, nullptr), 20u);
  TPaletteEntry e[20];
  GetPaletteEntries(stock, 0, 20, e);
  EXPECT_EQ(e[0], (TPaletteEntry{0, 0, 0, 0}));
  EXPECT_EQ(e[7], (TPaletteEntry{192, 192, 192, 0}));
  EXPECT_EQ(e[8], (TPaletteEntry{192, 220, 192, 0}));
  EXPECT_EQ(e[19], (TPaletteEntry{255, 255, 255, 0}));
  // The stock palette is shared: the delete fails and it still reports its 20 entries.
  EXPECT_FALSE(DeleteObject(stock));
  EXPECT_EQ(GetPaletteEntries(stock, 0, 0, nullptr), 20u);
}

TEST(Palette, HalftoneHoldsStaticColoursCubeAndGreys) {
  HPALETTE halftone = CreateHalftonePalette(nullptr);
  auto entries = PaletteEntries(halftone);
  ASSERT_EQ(entries.size(), 256u);
  EXPECT_EQ(entries[9], (TPaletteEntry{166, 202, 240, 0}));
  // After the 10 leading static colours, index 10 + 36r + 6g + b picks a cube entry; levels 5, 1
  // and 2 give 255, 51 and 102, in steps of 51.
  EXPECT_EQ(entries[10 + 36 * 5 + 6 * 1 + 2], (TPaletteEntry{255, 51, 102, 0}));
  // Entry 226 lies just past the 216 cube entries and is the first grey.
  EXPECT_EQ(entries[226], (TPaletteEntry{12, 12, 12, 0}));
  EXPECT_EQ(entries[255], (TPaletteEntry{255, 255, 255, 0}));
  std::set<uint32_t> distinct;
  for (const auto& c : entries) distinct.insert(RGB(c.peRed, c.peGreen, c.peBlue));
  // Static colours, cube corners and greys overlap, so not all 256 colours are distinct, but more
  // than 240 must be.
  EXPECT_GT(distinct.size(), 240u);
  DeleteObject(halftone);
}

TEST(CheckGdiHandle, PassesHandlesAndRaisesWithTheLastErrorText) {
  int value = 0;
  // A non-null handle comes back unchanged.
  EXPECT_EQ(CheckGdiHandle(&value), &value);
  struct Case {
    int code;
    const char* message;
  };
  // Code 0 and an unknown code both fall back to the generic text, while ENOMEM gets the system's
  // message for it.
  for (const Case& c : {Case{0, "Out of system resources"}, Case{ENOMEM, "Cannot allocate memory"},
                        Case{99999, "Out of system resources"}}) {
    SetLastError(c.code);
    try {
      CheckGdiHandle(HPALETTE(nullptr));
      ADD_FAILURE();
    } catch (const EOutOfResources& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // Clears the error so later tests don't start with the last code set here.
  SetLastError(0);
}

TEST(Display, TrueColourUnlessATestSaysOtherwise) {
  HDC screen = GetDC(nullptr);
  // The default depth is 32 bits over all planes.
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES), 32);
  SetDisplayBitsPerPixel(8);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);
  // Restores true colour for later tests. ReleaseDC returns 1 when the DC is released.
  SetDisplayBitsPerPixel(32);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

}  // namespace
