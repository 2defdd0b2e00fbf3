/*
 * Draws and measures the caption of a frame. Each call turns the options into a text style, with
 * size and outline clamped, and takes the drawn line from a shared mask cache. Drawing centres the
 * mask along the top or bottom edge and blends the outline coverage first, then the letters over
 * it. CaptionOfItem empties the text off the caption's stretch of items, so the same options can
 * be passed for every frame.
 */
#include "assembly/frame_caption.h"

#include <algorithm>

#include "platform/bitmap.h"
#include "text/text_mask_cache.h"

namespace {

// Light text gets a black outline, dark text a white one.
uint32_t ContrastColour(uint32_t colour) {
  // Weighted brightness of the colour: pure green gives 255 * 587 / 1000 = 149, over 128, so a
  // black outline; pure blue gives 29, so a white one.
  const int r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  return (r * 299 + g * 587 + b * 114) / 1000 >= 128 ? 0x000000 : 0xFFFFFF;
}

std::shared_ptr<const TTextMask> MaskOf(const TCaptionOptions& caption) {
  TTextStyle style;
  style.text = caption.text;
  style.family = caption.family;
  // The same clamp as the margin and the automatic outline, so the mask and its placement agree.
  style.size = std::clamp(caption.size, kMinCaptionSize, kMaxCaptionSize);
  style.outline = CaptionOutline(caption);
  return SharedTextMask(style);
}

// Blends `colour` into the view by `coverage` (a mask of mask_width bytes a
// row placed with its top left at (left, top)), clipped to the view.
void Blend(const TMutablePixelView& view, const uint8_t* coverage, int mask_width, int mask_height, int left,
           int top, uint32_t colour) {
  const int bytes = view.PixelBytes();
  // Views are stored blue first, so the 0xRRGGBB colour is split in reverse.
  const int colours[3] = {int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)};
  // Clips to the view: a mask 120 wide centred on a view 100 wide has left -10, so x runs from 10
  // to 110.
  const int x0 = std::max(0, -left), x1 = std::min(mask_width, view.width - left);
  const int y0 = std::max(0, -top), y1 = std::min(mask_height, view.height - top);
  for (int y = y0; y < y1; ++y) {
    const uint8_t* cover = coverage + ptrdiff_t(y) * mask_width;
    uint8_t* p = view.Row(top + y) + ptrdiff_t(left + x0) * bytes;
    for (int x = x0; x < x1; ++x, p += bytes) {
      const int a = cover[x];
      if (a == 0) continue;
      // Rounded blend by coverage: a of 255 gives the colour exactly. Only three bytes change, so
      // the fourth byte of Bgrx32 is left as it was.
      for (int c = 0; c < 3; ++c) p[c] = uint8_t((p[c] * (255 - a) + colours[c] * a + 127) / 255);
    }
  }
}

}  // namespace

bool CaptionOnItem(const TCaptionOptions& caption, int item) {
  const int number = item + 1;
  // Items count from 0 and the stretch from 1: item 0 is number 1. A last_frame of 0 or less
  // leaves no end.
  return number >= caption.first_frame && (caption.last_frame <= 0 || number <= caption.last_frame);
}

TCaptionOptions CaptionOfItem(const TCaptionOptions& caption, int item) {
  TCaptionOptions shown = caption;
  // An empty text makes MeasureCaption and DrawCaption do nothing for this item.
  if (!CaptionOnItem(caption, item)) shown.text.clear();
  return shown;
}

int CaptionOutline(const TCaptionOptions& caption) {
  if (caption.outline == kAutoCaptionOutline) {
    // A sixteenth of the clamped size: 40 gives 2, while 8 gives 0, which is raised to 1.
    return std::max(1, std::clamp(caption.size, kMinCaptionSize, kMaxCaptionSize) / 16);
  }
  return std::clamp(caption.outline, 0, kMaxCaptionOutline);
}

TCaptionSize MeasureCaption(const TCaptionOptions& caption) {
  if (caption.text.empty()) return {};
  const auto mask = MaskOf(caption);
  return {mask->width, mask->height};
}

void DrawCaption(const TMutablePixelView& view, const TCaptionOptions& caption) {
  if (view.Empty() || (view.layout != TPixelLayout::Bgr24 && view.layout != TPixelLayout::Bgrx32)) return;
  if (caption.text.empty()) return;
  const auto mask = MaskOf(caption);
  if (mask->Empty()) return;
  // A quarter of the size from the edge, as a line's own spacing would leave.
  const int margin = std::clamp(caption.size, kMinCaptionSize, kMaxCaptionSize) / 4;
  const int left = (view.width - mask->width) / 2;
  // At the bottom, for a view 240 high, size 16 (margin 4) and a mask 20 high, top is 216.
  const int top = caption.top ? margin : view.height - margin - mask->height;
  // The outline goes first so the letters cover its inner part.
  if (!mask->outlined.empty()) {
    Blend(view, mask->outlined.data(), mask->width, mask->height, left, top,
          caption.outline_colour.value_or(ContrastColour(caption.colour)));
  }
  Blend(view, mask->letters.data(), mask->width, mask->height, left, top, caption.colour);
}

void DrawCaption(TBitmap& picture, const TCaptionOptions& caption) {
  if (picture.Empty() || caption.text.empty()) return;  // a view would copy shared pixels for nothing
  DrawCaption(picture.MutableView(), caption);
}
