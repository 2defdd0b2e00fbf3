/*
 * Tests drawing on the platform layer. It covers canvas copies under raster operations, the
 * context functions (BitBlt, StretchBlt, MaskBlt) between colour and monochrome bitmaps, ownership
 * and lifetime of handles, shape drawing, change notifications, and stretched and transparent
 * drawing. Most fixtures come from Solid, so many tests also rely on FillRect. Contexts and
 * bitmaps made with CreateCompatibleDC or CreateBitmap are freed explicitly with DeleteDC or
 * DeleteObject. Bitmaps reached through Canvas() or Handle() belong to their TBitmap.
 */
#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/bitmap.h"
#include "platform/dc.h"

namespace {

// Fills the whole w × h area with the brush colour. The unique_ptr keeps the bitmap alive while
// callers use its raw Canvas() pointer.
std::unique_ptr<TBitmap> Solid(int w, int h, TColor c, TPixelFormat f = pf24bit) {
  auto b = std::make_unique<TBitmap>(w, h, f);
  b->Canvas()->Brush.Color = c;
  b->Canvas()->FillRect(Rect(0, 0, w, h));
  return b;
}

TEST(CanvasCopy, RasterOperationsCombineSourceDestAndBrush) {
  // Three unlike colours make every operation's result distinct. M cuts results to 24 bits,
  // because ~ also sets the top byte, which Pixel does not return.
  const TColor S = 0x00F0A05A, D = 0x003C66CC, P = 0x0011EE77;
  struct Case {
    const char* name;
    uint32_t rop;
    TColor expected;
  };
  const uint32_t M = 0xFFFFFF;
  const Case cases[] = {
      {"SRCCOPY", SRCCOPY, S},          {"SRCAND", SRCAND, S & D},
      {"SRCPAINT", SRCPAINT, S | D},    {"SRCINVERT", SRCINVERT, S ^ D},
      {"SRCERASE", SRCERASE, S & ~D & M}, {"NOTSRCCOPY", NOTSRCCOPY, ~S & M},
      {"NOTSRCERASE", NOTSRCERASE, ~(S | D) & M}, {"MERGECOPY", MERGECOPY, S & P},
      {"MERGEPAINT", MERGEPAINT, (~S | D) & M}, {"PATCOPY", PATCOPY, P},
      {"PATINVERT", PATINVERT, P ^ D},  {"PATPAINT", PATPAINT, (P | ~S | D) & M},
      {"DSTINVERT", DSTINVERT, ~D & M}, {"BLACKNESS", BLACKNESS, 0},
      {"WHITENESS", WHITENESS, M},      {"0x00AA0029 keeps dest", 0x00AA0029, D},
      {"0x00B8074A (P&~S)|(S&D)", 0x00B8074A, ((P & ~S) | (S & D)) & M},
  };
  // One source serves all cases. Each case gets a fresh destination, because every operation
  // overwrites it.
  auto source = Solid(1, 1, S);
  for (const Case& c : cases) {
    auto dest = Solid(1, 1, D);
    // The brush colour is the pattern P read by MERGECOPY, PATCOPY, PATINVERT, PATPAINT and the
    // last custom code.
    dest->Canvas()->Brush.Color = P;
    dest->Canvas()->CopyMode = c.rop;
    dest->Canvas()->CopyRect(Rect(0, 0, 1, 1), source->Canvas(), Rect(0, 0, 1, 1));
    EXPECT_EQ(dest->Pixel(0, 0), c.expected) << c.name;
  }
}

TEST(DeviceContexts, MonochromeConversionsUseTextAndBackgroundColours) {
  // Monochrome source 0,1 onto colour: 0 -> text colour, 1 -> background.
  HBITMAP mono = CreateBitmap(2, 1, 1, 1, "\x40\x00");  // pixel 1 set
  HDC mono_dc = CreateCompatibleDC(nullptr);
  SelectObject(mono_dc, mono);
  TBitmap colour(2, 1, pf24bit);
  // For monochrome onto colour, the destination context's text and background colours decide what
  // 0 and 1 become.
  HDC colour_dc = colour.Canvas()->Handle();
  SetTextColor(colour_dc, clRed);
  SetBkColor(colour_dc, clBlue);
  ASSERT_TRUE(BitBlt(colour_dc, 0, 0, 2, 1, mono_dc, 0, 0, SRCCOPY));
  EXPECT_EQ(colour.Pixel(0, 0), clRed);
  EXPECT_EQ(colour.Pixel(1, 0), clBlue);

  // Colour onto monochrome: the source context's background colour -> 1.
  colour.SetPixel(0, 0, clLime);
  colour.SetPixel(1, 0, clRed);
  SetBkColor(colour_dc, clLime);
  ASSERT_TRUE(BitBlt(mono_dc, 0, 0, 2, 1, colour_dc, 0, 0, SRCCOPY));
  // The lime pixel matches the source background and becomes 1 (white); the red one becomes 0
  // (black).
  EXPECT_EQ(BitmapOfHandle(mono)->Pixel(0, 0), clWhite);
  EXPECT_EQ(BitmapOfHandle(mono)->Pixel(1, 0), clBlack);

  // A fresh memory context makes monochrome compatible bitmaps.
  HBITMAP compatible = CreateCompatibleBitmap(CreateCompatibleDC(nullptr), 3, 3);
  EXPECT_TRUE(BitmapOfHandle(compatible)->Monochrome());
  DeleteObject(compatible);
  DeleteDC(mono_dc);
  DeleteObject(mono);
}

TEST(DeviceContexts, StretchNearestAndHalftoneAverages) {
  TBitmap source(4, 1, pf24bit);
  const uint8_t greys[] = {0, 100, 200, 255};
  for (int x = 0; x < 4; ++x) source.SetPixel(x, 0, RGB(greys[x], greys[x], greys[x]));
  HDC src = CreateCompatibleDC(nullptr);
  // The source must be selected into a memory context to serve as a blit source. The default
  // stretch mode picks nearest pixels, so 4 → 8 repeats each grey.
  SelectObject(src, source.Handle());

  TBitmap wide(8, 1, pf24bit);
  HDC dst = wide.Canvas()->Handle();
  StretchBlt(dst, 0, 0, 8, 1, src, 0, 0, 4, 1, SRCCOPY);  // nearest: each pixel twice
  // Destination x maps to source x / 2.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(GetRValue(wide.Pixel(x, 0)), greys[x / 2]);

  struct Case {
    int width;
    std::vector<int> expected;
  };
  // 4 -> 2: pairs averaged (227.5 rounds up). 4 -> 3: each destination
  // pixel covers 4/3 source pixels. 4 -> 1: the mean.
  for (const Case& c : {Case{2, {50, 228}}, Case{3, {25, 150, 241}}, Case{1, {139}}}) {
    TBitmap small(c.width, 2, pf24bit);
    HDC small_dc = small.Canvas()->Handle();
    // SetStretchBltMode returns the previous mode, so a fresh canvas context starts in
    // BLACKONWHITE.
    EXPECT_EQ(SetStretchBltMode(small_dc, HALFTONE), BLACKONWHITE);
    StretchBlt(small_dc, 0, 0, c.width, 2, src, 0, 0, 4, 1, SRCCOPY);
    for (int x = 0; x < c.width; ++x) {
      EXPECT_EQ(small.Pixel(x, 0), RGB(uint8_t(c.expected[size_t(x)]), uint8_t(c.expected[size_t(x)]),
                                       uint8_t(c.expected[size_t(x)])))
          << c.width << " x=" << x;
      // The single source row is stretched to two rows, so both rows must match.
      EXPECT_EQ(small.Pixel(x, 1), small.Pixel(x, 0));
    }
  }
  DeleteDC(src);
}

TEST(DeviceContexts, MaskBltKeepsDestinationWhereTheMaskIsSet) {
  auto dest = Solid(2, 2, clBlue);
  auto source = Solid(2, 2, clRed);
  HBITMAP mask = CreateBitmap(2, 2, 1, 1, "\x80\x00\x40\x00");  // (0,0) and (1,1) set
  HDC src = CreateCompatibleDC(nullptr);
  SelectObject(src, source->Handle());
  // The first operation of MAKEROP4 (keep destination) applies where the mask bit is set. SRCCOPY
  // applies elsewhere.
  ASSERT_TRUE(MaskBlt(dest->Canvas()->Handle(), 0, 0, 2, 2, src, 0, 0, mask, 0, 0,
                      MAKEROP4(0x00AA0029, SRCCOPY)));
  EXPECT_EQ(dest->Pixel(0, 0), clBlue);
  EXPECT_EQ(dest->Pixel(1, 0), clRed);
  EXPECT_EQ(dest->Pixel(0, 1), clRed);
  EXPECT_EQ(dest->Pixel(1, 1), clBlue);
  DeleteDC(src);
  DeleteObject(mask);
}

TEST(DeviceContexts, HandlesFollowTheirBitmapsLifetimes) {
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetObjectType(dc), OBJ_MEMDC);
  {
    TBitmap bitmap(1, 1, pf8bit);
    EXPECT_EQ(GetObjectType(bitmap.Canvas()->Handle()), OBJ_MEMDC);
    EXPECT_FALSE(DeleteDC(bitmap.Canvas()->Handle()));  // the canvas owns it
    SelectObject(dc, bitmap.Handle());
    TRGBQuad table[256];
    // An 8-bit DIB has a 256-entry table, readable through any context it is selected into.
    EXPECT_EQ(GetDIBColorTable(dc, 0, 256, table), 256u);
  }
  // The bitmap is gone: its handle is dead, blits through it refuse.
  TBitmap other(1, 1);
  EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, other.Canvas()->Handle(), 0, 0, SRCCOPY));
  DeleteDC(dc);
  // After DeleteDC the handle no longer names an object, so its type is 0.
  EXPECT_EQ(GetObjectType(dc), 0);
}

TEST(BitmapHandles, AdoptReleaseAndMask) {
  // A 17-pixel-wide monochrome bitmap from word-aligned rows (4 bytes).
  const uint8_t rows[] = {0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00};
  HBITMAP handle = CreateBitmap(17, 2, 1, 1, rows);
  TBitmap bitmap;
  bitmap.SetHandle(handle);  // adopted: the bitmap now owns it
  EXPECT_EQ(bitmap.Width(), 17);
  EXPECT_EQ(bitmap.Pixel(16, 0), clWhite);
  EXPECT_EQ(bitmap.Pixel(0, 1), clBlack);
  // ReleaseHandle gives the adopted handle back to the caller. It stays valid for the caller to
  // delete.
  HBITMAP released = bitmap.ReleaseHandle();
  EXPECT_EQ(BitmapOfHandle(released)->Pixel(16, 0), clWhite);
  EXPECT_TRUE(DeleteObject(released));

  // Borrowing another bitmap's handle leaves it with its owner.
  TBitmap owner(2, 1, pf24bit);
  owner.SetPixel(1, 0, clRed);
  {
    TBitmap borrower;
    // Taking another bitmap's handle does not take ownership. Releasing it returns the same
    // handle, and the borrower's destruction leaves it alive.
    borrower.SetHandle(owner.Handle());
    EXPECT_EQ(borrower.Pixel(1, 0), clRed);
    EXPECT_EQ(borrower.ReleaseHandle(), owner.Handle());
  }
  EXPECT_EQ(GetObjectType(owner.Handle()), OBJ_BITMAP);

  // The transparency mask marks the transparent colour (bottom-left pixel).
  owner.SetTransparent(true);
  TBitmap* mask = BitmapOfHandle(owner.MaskHandle());
  ASSERT_NE(mask, nullptr);
  EXPECT_TRUE(mask->Monochrome());
  EXPECT_EQ(mask->Pixel(0, 0), clWhite);
  EXPECT_EQ(mask->Pixel(1, 0), clBlack);
}

TEST(CanvasShapes, WidePenRoundsCornersWithoutTouchingTheEdges) {
  // The frame treatment: white 40-pixel pen, clear brush, rounded rectangle
  // from (-20,-20) to (w+20,h+20) with a 100 x 100 corner ellipse.
  const int w = 120, h = 90;
  auto picture = Solid(w, h, clRed);
  TCanvas* canvas = picture->Canvas();
  canvas->Pen.Color = clWhite;
  canvas->Pen.Width = 40;
  canvas->Brush.Style = bsClear;
  // Probes show the wide pen's straight parts stop short of the picture, so edge midpoints stay
  // red. Only the rounded corners reach in: (5,5) turns white, while (12,12), inside the curve,
  // stays red.
  canvas->RoundRect(-20, -20, w + 20, h + 20, 100, 100);
  struct Probe {
    int x, y;
    TColor expected;
  };
  for (const Probe& p : {Probe{0, 0, clWhite}, Probe{w - 1, 0, clWhite}, Probe{0, h - 1, clWhite},
                         Probe{w - 1, h - 1, clWhite}, Probe{5, 5, clWhite},
                         Probe{12, 12, clRed},  // inside the rounded corner
                         Probe{0, h / 2, clRed}, Probe{w / 2, 0, clRed},
                         Probe{w - 1, h / 2, clRed}, Probe{w / 2, h - 1, clRed},
                         Probe{w / 2, h / 2, clRed}}) {
    EXPECT_EQ(picture->Pixel(p.x, p.y), p.expected) << p.x << "," << p.y;
  }
  // Symmetric corners.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      ASSERT_EQ(picture->Pixel(x, y), picture->Pixel(w - 1 - x, h - 1 - y)) << x << "," << y;
    }
}

TEST(CanvasShapes, ThinRectangleOutlinesEdgePixelsAndFillsInside) {
  auto b = Solid(6, 5, clBlack);
  b->Canvas()->Pen.Color = clRed;
  b->Canvas()->Brush.Color = clBlue;
  // Right and bottom are exclusive, so the shape covers columns 1–4 and rows 1–3. The one-pixel
  // pen outlines that border and the brush fills the rest.
  b->Canvas()->Rectangle(1, 1, 5, 4);
  const char* expected[] = {"......", ".RRRR.", ".RBBR.", ".RRRR.", "......"};
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      char c = expected[y][x];
      TColor want = c == 'R' ? clRed : c == 'B' ? clBlue : clBlack;
      EXPECT_EQ(b->Pixel(x, y), want) << x << "," << y;
    }
}

TEST(CanvasDraw, DrawingTellsTheBitmapsOwner) {
  TBitmap bitmap(2, 2, pf24bit);
  int canvas_changes = 0, bitmap_changes = 0;
  bitmap.Canvas()->OnChange = [&](TObject*) { ++canvas_changes; };
  bitmap.OnChange = [&](TObject*) { ++bitmap_changes; };
  bitmap.Canvas()->FillRect(Rect(0, 0, 1, 1));
  auto source = Solid(2, 2, clRed);
  // A BitBlt straight onto the canvas handle still notifies. Together with the FillRect, that
  // makes one change each on the canvas and on the bitmap.
  BitBlt(bitmap.Canvas()->Handle(), 0, 0, 2, 2, source->Canvas()->Handle(), 0, 0, SRCCOPY);
  EXPECT_EQ(canvas_changes, 2);
  EXPECT_EQ(bitmap_changes, 2);
}

TEST(CanvasDraw, StretchDrawAndTransparentBitmaps) {
  auto small = Solid(2, 2, clLime);
  small->SetPixel(0, 1, clBlue);  // bottom-left: the automatic transparent colour
  auto target = Solid(4, 4, clRed);
  // StretchDraw doubles the 2x2 picture without transparency, so the blue source (0,1) covers
  // (0,2)–(1,3).
  target->Canvas()->StretchDraw(Rect(0, 0, 4, 4), small.get());
  EXPECT_EQ(target->Pixel(0, 3), clBlue);
  EXPECT_EQ(target->Pixel(3, 0), clLime);
  small->SetTransparent(true);
  auto second = Solid(4, 4, clRed);
  // Drawn at (1,1), source (0,1) lands on (1,2) and is skipped. Source (1,0) lands on (2,1), and
  // (3,3) lies outside the drawn 2x2.
  second->Canvas()->Draw(1, 1, small.get());
  EXPECT_EQ(second->Pixel(1, 2), clRed);   // transparent pixel left out
  EXPECT_EQ(second->Pixel(2, 1), clLime);
  EXPECT_EQ(second->Pixel(3, 3), clRed);
}

}  // namespace

namespace {

// Plain copies take a row-copy path; it must agree with the general path
// (same raster operation code without the fast-path marker) everywhere,
// including rectangles that stick out of either bitmap.
TEST(CanvasCopy, RowCopiesAgreeWithThePixelPath) {
  // A repeatable seed sequence gives the pixels. pf8bit gets only red or black. Other formats are
  // masked to the bits a 5-6-5 pixel keeps, so colours survive every format.
  for (TPixelFormat format : {pf8bit, pf16bit, pf24bit, pf32bit}) {
    TBitmap source(7, 5, format);
    uint32_t seed = 12345;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        seed = seed * 1103515245 + 12345;
        source.SetPixel(x, y, format == pf8bit ? clRed * (seed >> 31) : (seed >> 8) & 0xF8FCF8);
      }
    // Each pair is a destination rect, then a source rect of equal size. Some start at negative
    // coordinates or run past the 6x4 destination or the 7x5 source.
    const TRect cases[][2] = {{Rect(0, 0, 7, 5), Rect(0, 0, 7, 5)},
                              {Rect(-2, -1, 4, 3), Rect(1, 1, 7, 5)},
                              {Rect(3, 2, 9, 6), Rect(-1, 0, 5, 4)},
                              {Rect(1, 1, 4, 4), Rect(5, 3, 8, 6)}};
    for (const auto& c : cases) {
      TBitmap fast(6, 4, format), slow(6, 4, format);
      fast.Canvas()->CopyRect(c[0], source.Canvas(), c[1]);
      // Only slow gets this code, which sends its copy down the general path. fast keeps its
      // default copy mode.
      slow.Canvas()->CopyMode = 0x00CC0000;
      slow.Canvas()->CopyRect(c[0], source.Canvas(), c[1]);
      // Every destination pixel is compared, including those the clipped copy never touches, so
      // the two paths must also agree on what they leave alone.
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(fast.Pixel(x, y), slow.Pixel(x, y)) << format;
    }
  }
}

}  // namespace
