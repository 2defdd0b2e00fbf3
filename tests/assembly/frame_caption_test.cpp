// The caption drawn on every frame: its letters, outline, place and clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "assembly/frame_caption.h"
#include "platform/bitmap.h"

namespace {

// A grey 24-bit frame.
struct GreyFrame : TBitmap {
  GreyFrame(int width, int height) : TBitmap(width, height, pf24bit) {
    for (int y = 0; y < height; ++y) {
      auto* row = static_cast<uint8_t*>(ScanLine(y));
      for (int x = 0; x < 3 * width; ++x) row[x] = 128;
    }
  }
};

struct Counts {
  int text = 0, outline = 0, top_half = 0, bottom_half = 0;
  int left = 1 << 30, right = -1;
};

// Pixels of the text colour and of the outline colour, and where they lie.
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

TEST(Caption, DrawsOutlinedTextCentredAtTheChosenEdge) {
  TCaptionOptions caption;
  caption.text = "HH";
  caption.size = 18;  // two pixels a font pixel
  caption.colour = 0xFFFF00;
  GreyFrame bottom(160, 120);
  DrawCaption(bottom, caption);
  const Counts atBottom = CountCaption(bottom, 0xFFFF00, 0x000000);
  EXPECT_GT(atBottom.text, 40);
  EXPECT_GT(atBottom.outline, atBottom.text);  // the outline surrounds every letter
  EXPECT_EQ(atBottom.top_half, 0);
  const TCaptionSize size = MeasureCaption(caption);
  EXPECT_EQ(size.height, 18);
  EXPECT_EQ(size.width, (2 * 6 + 1) * 2);
  // H fills its outer columns, so the outline spans the measured width.
  EXPECT_EQ(atBottom.left, (160 - size.width) / 2);
  EXPECT_EQ(atBottom.right, atBottom.left + size.width - 1);

  caption.top = true;
  caption.colour = 0x101010;  // dark text gets a white outline
  GreyFrame top(160, 120);
  DrawCaption(top, caption);
  const Counts atTop = CountCaption(top, 0x101010, 0xFFFFFF);
  EXPECT_EQ(atTop.text, atBottom.text);
  EXPECT_EQ(atTop.bottom_half, 0);

  // A larger size draws the same letters larger.
  caption.size = 36;
  GreyFrame large(160, 120);
  DrawCaption(large, caption);
  EXPECT_EQ(CountCaption(large, 0x101010, 0xFFFFFF).text, 4 * atTop.text);
}

TEST(Caption, ClipsWhatDoesNotFitAndLeavesOtherFramesAlone) {
  TCaptionOptions caption;
  caption.size = kMaxCaptionSize;
  // Far too wide and tall for the frame, with bytes of every kind.
  for (int i = 0; i < 300; ++i) caption.text += static_cast<char>(i % 256);
  caption.text += "\xC3\xA9\xF0\x9F\x98\x80\xFF";
  GreyFrame small(7, 5);
  DrawCaption(small, caption);  // no write outside the frame (sanitizers watch)

  // Non-ASCII characters draw as '?', one each.
  TCaptionOptions accented;
  accented.text = "caf\xC3\xA9";
  TCaptionOptions question;
  question.text = "caf?";
  GreyFrame a(80, 40), b(80, 40);
  DrawCaption(a, accented);
  DrawCaption(b, question);
  for (int y = 0; y < 40; ++y) EXPECT_EQ(0, memcmp(a.ScanLine(y), b.ScanLine(y), 80 * 3)) << y;

  // An empty text and an 8-bit frame stay as they were.
  GreyFrame untouched(40, 30);
  DrawCaption(untouched, TCaptionOptions{});
  EXPECT_EQ(CountCaption(untouched, 0xFFFFFF, 0x000000).text, 0);
  TBitmap indexed(16, 16, pf8bit);
  question.text = "X";
  DrawCaption(indexed, question);
}

}  // namespace
