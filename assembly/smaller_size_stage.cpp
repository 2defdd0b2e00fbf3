#include "assembly/smaller_size_stage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "assembly/build_pipeline.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_sub_image.h"
#include "platform/bitmap.h"

namespace {

constexpr int kMaxDelay = 65535;  // the delay field holds 16 bits

// How much farther (RGB distance) than its reduced colour the colour already shown
// may be from a changed pixel's own colour for the pixel to be left to the canvas,
// and another colour of the frame's table for the pixel to take it, per step of
// the tolerance. Chosen by measurement on natural video (bench/quality): at the
// default tolerance they save about a quarter of the bytes of camera-like clips
// for under half a decibel. Tolerance 0 keeps the exact rule: no slack at all.
constexpr double kSkipSlackPerStep = 1.5;
constexpr double kPaletteSlackPerStep = 1.125;

// The skip rule of `tolerance` over the frame `source`; none at 0.
std::optional<TSkipRule> SkipRule(TPixelView source, int tolerance, bool first) {
  if (tolerance <= 0) return std::nullopt;
  return TSkipRule{source, first ? 0 : kSkipSlackPerStep * tolerance, kPaletteSlackPerStep * tolerance};
}

TPixelView BgrView(TBitmap& bitmap) {
  const int height = bitmap.Height();
  const auto* top = static_cast<const uint8_t*>(bitmap.ScanLine(0));
  const ptrdiff_t stride =
      height > 1 ? static_cast<const uint8_t*>(bitmap.ScanLine(1)) - top : ptrdiff_t(bitmap.Width()) * 3;
  return TPixelView{TPixelLayout::Bgr24, bitmap.Width(), height, stride, top, nullptr, 0};
}

// `picture` reduced as the options say: one frame's indices and palette, kept
// alive by the image it lives in.
struct TReduced {
  TGIFImage image;
  std::array<uint32_t, 256> palette{};

  TReduced(TBitmap& picture, const TFrameOptions& options) {
    image.ReductionMethod = options.grayscale ? crGray256 : crOptimized;
    image.DitherMethod = options.floyd_steinberg ? dtFloydSteinberg : dtNearest;
    image.Assign(&picture);
  }

  TPixelView View() {
    TGIFSubImage& frame = *image.Frames->Frame(0);
    const TGIFColorMap* map = frame.ActiveColorMap();
    const int count = map ? std::min(map->EntryCount, 256) : 0;
    for (int k = 0; k < count; ++k) {
      const uint8_t* rgb = map->Entries.get() + 3 * k;
      palette[size_t(k)] = (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
    }
    return TPixelView{TPixelLayout::Indexed8, frame.ImageWidth(), frame.ImageHeight(),
                      frame.ImageWidth(), frame.Pixels.get(), palette.data(), count};
  }
};

}  // namespace

void TSmallerSizeStage::AddFrame(TGIFImage& result, TBitmap& picture, const TFrameOptions& options,
                                 int delay) {
  if (picture.PixelFormat() != pf24bit) picture.SetPixelFormat(pf24bit);
  const TPixelView view = BgrView(picture);
  if (shown_.Empty() || shown_.Width() != view.width || shown_.Height() != view.height) {
    shown_.Reset(view.width, view.height);
    drawn_.Reset(view.width, view.height);
    const TMutablePixelView drawn = drawn_.MutableView();
    for (int y = 0; y < view.height; ++y) std::memcpy(drawn.Row(y), view.Row(y), size_t(view.width) * 3);
    TReduced reduced(picture, options);
    const std::optional<TSkipRule> skip = SkipRule(view, options.tolerance, true);
    MakeRectFrame(reduced.View(), 0, 0, nullptr, shown_.MutableView(), frame_, skip ? &*skip : nullptr);
    Append(result, frame_, delay);
    return;
  }

  FindChanges(drawn_.View(), view, options.tolerance, change_);
  if (change_.Empty()) {
    Lengthen(result, delay);
    return;
  }
  TBitmap rect(change_.width, change_.height, pf24bit);
  TPixelView rect_view = BgrView(rect);
  CopyChangedRect(view, change_,
                  TMutablePixelView{TPixelLayout::Bgr24, rect_view.width, rect_view.height,
                                    rect_view.stride, const_cast<uint8_t*>(rect_view.pixels),
                                    nullptr, 0});
  TReduced reduced(rect, options);
  const std::optional<TSkipRule> skip = SkipRule(view, options.tolerance, false);
  MakeRectFrame(reduced.View(), change_.left, change_.top, &change_, shown_.MutableView(), frame_,
                skip ? &*skip : nullptr);
  KeepChanged(view, change_, drawn_.MutableView());
  if (frame_.Empty()) {
    Lengthen(result, delay);
    return;
  }
  Append(result, frame_, delay);
}

void TSmallerSizeStage::Append(TGIFImage& result, const TRectFrame& frame, int delay) {
  auto* added = new TGIFSubImage(&result);
  added->SetFrameBounds(frame.left, frame.top, frame.width, frame.height);
  std::memcpy(added->Pixels.get(), frame.pixels.data(), frame.pixels.size());
  TGIFColorMap& table = *added->LocalColorMap;
  table.Reserve(int(frame.colours.size()));
  for (uint32_t c : frame.colours) {
    table.AppendColor(RGB(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)));
  }
  AddGifFrame(result, added, frame.transparent_index, delay);
  added->ControlExtension->SetFrameDisposal(disposeKeep);
}

void TSmallerSizeStage::Lengthen(TGIFImage& result, int delay) {
  const int count = result.Frames->ItemCount();
  TGIFGraphicControlExtension* control =
      count > 0 ? result.Frames->Frame(count - 1)->ControlExtension : nullptr;
  if (control && control->DelayCentiseconds() + delay <= kMaxDelay) {
    control->SetDelayCentiseconds(uint16_t(control->DelayCentiseconds() + delay));
    return;
  }
  // The delay cannot grow further: a one-pixel transparent frame carries it.
  TRectFrame still;
  still.width = still.height = 1;
  still.pixels = {0};
  still.colours = {0};
  still.transparent_index = 0;
  Append(result, still, delay);
}
