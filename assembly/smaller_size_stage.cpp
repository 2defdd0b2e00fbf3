#include "assembly/smaller_size_stage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "assembly/frame_reduce.h"
#include "gif/gif_sub_image.h"

namespace {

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

// The reduced frame's indices with the colours they stand for.
TPixelView IndexedView(const TGIFSubImage& frame, std::array<uint32_t, 256>& palette) {
  const TGIFColorMap* map = frame.ActiveColorMap();
  const int count = map ? std::min(map->EntryCount, 256) : 0;
  for (int k = 0; k < count; ++k) {
    const uint8_t* rgb = map->Entries.get() + 3 * k;
    palette[size_t(k)] = (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
  }
  return TPixelView{TPixelLayout::Indexed8, frame.ImageWidth(), frame.ImageHeight(),
                    frame.ImageWidth(), frame.Pixels.get(), palette.data(), count};
}

// `picture` reduced as the options say, turned into the frame `out` describes.
// `source` is the whole frame, for the skip rule.
void ReduceToRectFrame(TPixelView picture, const TFrameOptions& options, int left, int top,
                       TFrameChange* change, TPixelView source, TShownCanvas& shown, TRectFrame& out) {
  const std::unique_ptr<TGIFSubImage> reduced = ReduceView(picture, options);
  std::array<uint32_t, 256> palette{};
  const std::optional<TSkipRule> skip = SkipRule(source, options.tolerance, change == nullptr);
  MakeRectFrame(IndexedView(*reduced, palette), left, top, change, shown.MutableView(), out,
                skip ? &*skip : nullptr);
}

}  // namespace

TStagedFrame StagedRectFrame(const TRectFrame& rect) {
  TStagedFrame staged;
  staged.frame = std::make_unique<TGIFSubImage>(nullptr);
  TGIFSubImage& frame = *staged.frame;
  frame.SetFrameBounds(rect.left, rect.top, rect.width, rect.height);
  std::memcpy(frame.Pixels.get(), rect.pixels.data(), rect.pixels.size());
  TGIFColorMap& table = *frame.LocalColorMap;
  table.Reserve(int(rect.colours.size()));
  for (uint32_t c : rect.colours) table.AppendColor(RGB(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)));
  staged.transparent_index = rect.transparent_index;
  staged.keep = true;
  return staged;
}

TStagedFrame TSmallerSizeStage::Process(TPixelView view, const TFrameOptions& options) {
  if (shown_.Empty() || shown_.Width() != view.width || shown_.Height() != view.height) {
    shown_.Reset(view.width, view.height);
    drawn_.Reset(view.width, view.height);
    const TMutablePixelView drawn = drawn_.MutableView();
    for (int y = 0; y < view.height; ++y) std::memcpy(drawn.Row(y), view.Row(y), size_t(view.width) * 3);
    ReduceToRectFrame(view, options, 0, 0, nullptr, view, shown_, frame_);
    return StagedRectFrame(frame_);
  }

  FindChanges(drawn_.View(), view, options.tolerance, change_);
  if (change_.Empty()) return {};
  rect_.resize(size_t(change_.width) * size_t(change_.height) * 3);
  const TMutablePixelView rect{TPixelLayout::Bgr24, change_.width, change_.height,
                               ptrdiff_t(change_.width) * 3, rect_.data()};
  CopyChangedRect(view, change_, rect);
  ReduceToRectFrame(AsConst(rect), options, change_.left, change_.top, &change_, view, shown_, frame_);
  KeepChanged(view, change_, drawn_.MutableView());
  if (frame_.Empty()) return {};
  return StagedRectFrame(frame_);
}

TStagedFrame InvisibleFrame() {
  TRectFrame still;
  still.width = still.height = 1;
  still.pixels = {0};
  still.colours = {0};
  still.transparent_index = 0;
  return StagedRectFrame(still);
}
