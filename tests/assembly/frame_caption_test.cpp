// The caption drawn on the frames: its letters as FreeType draws them, the
// outline, the place, the stretch of frames, and clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "assembly/frame_caption.h"
#include "platform/bitmap.h"
#include "tests/text/freetype_reference.h"

namespace {

// A 24-bit frame of one grey level.
struct GreyFrame : TBitmap {
  GreyFrame(int width, int height, uint8_t level = 128) : TBitmap(width, height, pf24bit) {
    for (int y = 0; y < height; ++y) std::memset(ScanLine(y), level, size_t(width) * 3);
  }
};

// One channel of the frame as a grid (0 blue, 1 green, 2 red).
std::vector<int> Channel(TBitmap& frame, int channel) {
  std::vector<int> grid;
  for (int y = 0; y < frame.Height(); ++y) {
    const auto* row = static_cast<const uint8_t*>(frame.ScanLine(y));
    for (int x = 0; x < frame.Width(); ++x) grid.push_back(row[3 * x + channel]);
  }
  return grid;
}

struct Counts {
  int text = 0, outline = 0, top_half = 0, bottom_half = 0;
  int left = 1 << 30, right = -1;
};

// Pixels of exactly the text colour or the outline colour, and where they lie.
Counts CountCaption(TBitmap& frame, uint32_t text, uint32_t outline) {
  Counts counts;
  for (int y = 0; y < frame.Height(); ++y) {
    const auto* row = static_cast<const uint8_t*>(frame.ScanLine(y));
    for (int x = 0; x < frame.Width(); ++x) {
      const uint32_t rgb = row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x];
      if (rgb != text && rgb != outline) continue;
      (rgb == text ? counts.text : counts.outline)++;
      (y < frame.Height() / 2 ? counts.top_half : counts.bottom_half)++;
      counts.left = std::min(counts.left, x);
      counts.right = std::max(counts.right, x);
    }
  }
  return counts;
}

TEST(Caption, PixelsAreFreeTypesRenderingWithinOneLevel) {
  // White letters without outline on black: each pixel is the glyphs' coverage.
  const char* texts[] = {"Humbug", "\xC3\x89t\xC3\xA9 \xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C"};
  for (const char* text : texts) {
    TCaptionOptions caption;
    caption.text = text;
    caption.family = "DejaVu Sans";
    caption.size = 32;
    caption.outline = 0;
    GreyFrame frame(400, 100, 0);
    DrawCaption(frame, caption);
    for (int channel = 0; channel < 3; ++channel) {
      const TReferenceLine ours = InkOf(Channel(frame, channel), frame.Width(), frame.Height());
      const TReferenceLine reference = FreeTypeReference(FindFontFile(caption.family, text), text, caption.size);
      ASSERT_EQ(ours.width, reference.width) << text;
      ASSERT_EQ(ours.height, reference.height) << text;
      int worst = 0;
      for (size_t i = 0; i < ours.coverage.size(); ++i)
        worst = std::max(worst, std::abs(ours.coverage[i] - reference.coverage[i]));
      EXPECT_LE(worst, 1) << text;
    }
  }
}

TEST(Caption, DrawsOutlinedTextCentredAtTheChosenEdge) {
  TCaptionOptions caption;
  caption.text = "HH";
  caption.size = 24;
  caption.colour = 0xFFFF00;
  caption.outline = 3;
  GreyFrame bottom(160, 120);
  DrawCaption(bottom, caption);
  const Counts atBottom = CountCaption(bottom, 0xFFFF00, 0x000000);
  EXPECT_GT(atBottom.text, 40);
  EXPECT_GT(atBottom.outline, 20);  // light text, black outline
  EXPECT_EQ(atBottom.top_half, 0);
  // Centred: about as much room on the left as on the right (the letters'
  // side bearings differ a little).
  EXPECT_NEAR(atBottom.left, 159 - atBottom.right, 3);

  caption.top = true;
  caption.colour = 0x101010;  // dark text gets a white outline
  GreyFrame top(160, 120);
  DrawCaption(top, caption);
  const Counts atTop = CountCaption(top, 0x101010, 0xFFFFFF);
  EXPECT_EQ(atTop.text, atBottom.text);
  EXPECT_EQ(atTop.bottom_half, 0);

  // A chosen outline colour and width; without outline only the letters change pixels.
  caption.outline_colour = 0x0000FF;
  caption.outline = 6;
  GreyFrame blue(160, 120);
  DrawCaption(blue, caption);
  EXPECT_GT(CountCaption(blue, 0x101010, 0x0000FF).outline, 2 * atTop.outline);
  caption.outline = 0;
  GreyFrame none(160, 120);
  DrawCaption(none, caption);
  EXPECT_EQ(CountCaption(none, 0x101010, 0x0000FF).outline, 0);

  // A larger size draws the same letters larger.
  caption.outline = kAutoCaptionOutline;
  caption.size = 48;
  GreyFrame large(160, 120);
  DrawCaption(large, caption);
  EXPECT_GT(CountCaption(large, 0x101010, 0xFFFFFF).text, 3 * atTop.text);
  EXPECT_GT(MeasureCaption(caption).height, 48);
}

TEST(Caption, ShowsOnItsStretchOfFrames) {
  struct Case {
    int first, last, item;
    bool shown;
  } cases[] = {
      {1, 0, 0, true}, {1, 0, 99, true}, {3, 0, 1, false}, {3, 0, 2, true},
      {2, 4, 3, true}, {2, 4, 4, false}, {5, 5, 4, true},  {5, 4, 4, false},
  };
  for (const Case& c : cases) {
    TCaptionOptions caption;
    caption.text = "x";
    caption.first_frame = c.first;
    caption.last_frame = c.last;
    EXPECT_EQ(CaptionOnItem(caption, c.item), c.shown) << c.first << ".." << c.last << " item " << c.item;
    EXPECT_EQ(CaptionOfItem(caption, c.item).text.empty(), !c.shown);
  }
}

TEST(Caption, ClipsWhatDoesNotFitAndLeavesOtherFramesAlone) {
  TCaptionOptions caption;
  caption.size = kMaxCaptionSize;
  // Far too wide and tall for the frame, with bytes of every kind.
  for (int i = 0; i < 300; ++i) caption.text += static_cast<char>(i % 256);
  caption.text += "\xC3\xA9\xF0\x9F\x98\x80\xFF";
  GreyFrame small(7, 5);
  DrawCaption(small, caption);  // no write outside the frame (sanitizers watch)

  // Accents draw as themselves: "café" differs from "cafe" only about the é.
  TCaptionOptions accented;
  accented.text = "caf\xC3\xA9";
  TCaptionOptions plain;
  plain.text = "cafe";
  GreyFrame a(80, 40), b(80, 40);
  DrawCaption(a, accented);
  DrawCaption(b, plain);
  int differing = 0;
  for (int y = 0; y < 40; ++y) differing += memcmp(a.ScanLine(y), b.ScanLine(y), 80 * 3) != 0;
  EXPECT_GT(differing, 0);

  // An empty text and an 8-bit frame stay as they were.
  GreyFrame untouched(40, 30);
  DrawCaption(untouched, TCaptionOptions{});
  EXPECT_EQ(CountCaption(untouched, 0xFFFFFF, 0x000000).text, 0);
  TBitmap indexed(16, 16, pf8bit);
  plain.text = "X";
  DrawCaption(indexed, plain);
}

}  // namespace
