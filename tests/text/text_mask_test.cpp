// A line of text as coverage masks: the letters as FreeType draws them, the
// outline around them, the line box, and the shared cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "tests/text/freetype_reference.h"
#include "text/text_mask.h"
#include "text/text_mask_cache.h"

namespace {

TReferenceLine InkOfMask(const std::vector<uint8_t>& mask, int width, int height) {
  return InkOf(std::vector<int>(mask.begin(), mask.end()), width, height);
}

TEST(TextMask, LettersAreFreeTypesOwnWithinOneLevel) {
  const char* texts[] = {"Humbug", "caf\xC3\xA9 \xC3\x85", "\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C", "1/2 = 0,5",
                         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"};  // ideographs, from another font
  for (const char* text : texts)
    for (const int size : {11, 32}) {
      TTextStyle style;
      style.text = text;
      style.family = "DejaVu Sans";
      style.size = size;
      const TTextMask mask = RenderTextMask(style);
      const TReferenceLine ours = InkOfMask(mask.letters, mask.width, mask.height);
      const TReferenceLine reference = FreeTypeReference(FindFontFile(style.family, text), text, size);
      ASSERT_EQ(ours.width, reference.width) << text << " at " << size;
      ASSERT_EQ(ours.height, reference.height) << text << " at " << size;
      int worst = 0;
      for (size_t i = 0; i < ours.coverage.size(); ++i)
        worst = std::max(worst, std::abs(ours.coverage[i] - reference.coverage[i]));
      EXPECT_LE(worst, 1) << text << " at " << size;
    }
}

TEST(TextMask, OutlineSurroundsTheLettersAndTheLineBoxHoldsIt) {
  TTextStyle style;
  style.text = "Wo";
  style.size = 40;
  const TTextMask plain = RenderTextMask(style);
  style.outline = 3;
  const TTextMask outlined = RenderTextMask(style);
  ASSERT_FALSE(plain.Empty());
  EXPECT_TRUE(plain.outlined.empty());
  ASSERT_EQ(outlined.outlined.size(), outlined.letters.size());
  // The outline and its antialiased edge pad the box on every side, and the
  // letters stay the same.
  EXPECT_EQ(outlined.width, plain.width + 8);
  EXPECT_EQ(outlined.height, plain.height + 8);
  EXPECT_EQ(outlined.baseline, plain.baseline + 4);
  const TReferenceLine letters = InkOfMask(outlined.letters, outlined.width, outlined.height);
  const TReferenceLine alone = InkOfMask(plain.letters, plain.width, plain.height);
  EXPECT_EQ(letters.coverage, alone.coverage);
  // Every lit pixel of the letters is lit as much in the outlined mask, and
  // the outlined ink is wider and taller by the outline on each side.
  for (size_t i = 0; i < outlined.letters.size(); ++i) ASSERT_GE(outlined.outlined[i], outlined.letters[i]) << i;
  const TReferenceLine grown = InkOfMask(outlined.outlined, outlined.width, outlined.height);
  EXPECT_NEAR(grown.width, letters.width + 6, 1);
  EXPECT_NEAR(grown.height, letters.height + 6, 1);
  EXPECT_LT(grown.width, outlined.width);  // not cut at the box
  EXPECT_LT(grown.height, outlined.height);

  // Lines of one font and size are as tall whatever their letters.
  style.outline = 0;
  style.text = "ace";
  const TTextMask low = RenderTextMask(style);
  style.text = "ACE";
  EXPECT_EQ(RenderTextMask(style).height, low.height);
  EXPECT_EQ(low.height, plain.height);
}

TEST(TextMask, NothingToDrawGivesAnEmptyMask) {
  TTextStyle style;
  EXPECT_TRUE(RenderTextMask(style).Empty());  // no text
  style.text = "x";
  style.size = 0;
  EXPECT_TRUE(RenderTextMask(style).Empty());
  // Bytes that are not UTF-8 draw as the font's replacement, not as a fault.
  style.size = 20;
  style.text = std::string("\xFF\xC3(\x80", 4);
  RenderTextMask(style);
}

TEST(ThreadsTextMask, SharedMasksAreDrawnOnceAndAlike) {
  TTextStyle style;
  style.text = "Shared line";
  style.size = 24;
  style.outline = 2;
  const TTextMask expected = RenderTextMask(style);
  std::vector<std::shared_ptr<const TTextMask>> got(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < got.size(); ++i) threads.emplace_back([&, i] { got[i] = SharedTextMask(style); });
  for (std::thread& t : threads) t.join();
  for (const auto& mask : got) {
    EXPECT_EQ(mask, got[0]);  // one drawing, shared
    EXPECT_EQ(mask->letters, expected.letters);
    EXPECT_EQ(mask->outlined, expected.outlined);
  }
}

}  // namespace
