#include "assembly/build_pipeline.h"

#include "assembly/build_text.h"
#include "assembly/frame_marks.h"
#include "assembly/repeat_scan.h"
#include "capture/frame_files.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_sub_image.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"

namespace {

// The frame's rows and the colours its indices stand for.
TIndexedFrameView ViewOf(const TGIFSubImage& frame) {
  TIndexedFrameView view;
  view.first_row = frame.Pixels.get();
  view.stride = frame.ImageWidth();
  view.width = frame.ImageWidth();
  view.height = frame.ImageHeight();
  view.colours.fill(TIndexedFrameView::kNoColour);
  const TGIFColorMap* map = frame.ActiveColorMap();
  view.colour_count = map ? map->EntryCount : 0;
  for (int k = 0; k < view.colour_count && k < 256; ++k) {
    const uint8_t* rgb = map->Entries.get() + 3 * k;
    view.colours[k] = (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
  }
  return view;
}

bool SameSize(const TGIFSubImage& a, const TGIFSubImage& b) {
  return a.ImageWidth() == b.ImageWidth() && a.ImageHeight() == b.ImageHeight();
}

// Reads, treats and reduces the frame of list item `index`.
std::unique_ptr<TGIFImage> ReduceFrame(const TFrameFolder& folder, int index, const TFrameOptions& options) {
  TBitmap picture;
  ReadFrameFile(folder.FrameFile(index + 1), picture);
  TreatFrame(picture, options);
  auto current = std::make_unique<TGIFImage>();
  current->ReductionMethod = options.grayscale ? crGray256 : crOptimized;
  current->DitherMethod = options.floyd_steinberg ? dtFloydSteinberg : dtNearest;
  current->Assign(&picture);
  return current;
}

}  // namespace

int AddGifFrame(TGIFImage& result, TPersistent* source, int transparent_index, int delay) {
  const int index = result.AddFrame(source);
  TGIFSubImage* frame = result.Frames->Frame(index);
  // The logical screen covers every frame (a frame copied in keeps its bounds).
  if (result.Width() < frame->ImageLeft() + frame->ImageWidth()) {
    result.SetWidth(frame->ImageLeft() + frame->ImageWidth());
  }
  if (result.Height() < frame->ImageTop() + frame->ImageHeight()) {
    result.SetHeight(frame->ImageTop() + frame->ImageHeight());
  }
  if (index == 0) {
    auto* loop = new TGIFAppExtNSLoop(frame);
    loop->RepeatCount = 0;
    frame->ExtensionBlocks->Append(loop);
  }
  auto* control = new TGIFGraphicControlExtension(frame);
  control->SetDelayCentiseconds(static_cast<uint16_t>(delay));
  frame->ExtensionBlocks->Append(control);
  if (transparent_index >= 0) {
    control->SetTransparentFlag(true);
    control->SetTransparentIndex(transparent_index);
  }
  return index;
}

void BuildAnimation(TBuildWindow& window, const TFrameFolder& folder) {
  const int delay = DelayOfLatency(window.Latency());
  TProgressShown progress(window);
  window.PumpMessages();

  auto result = std::make_unique<TGIFImage>();
  std::unique_ptr<TGIFImage> previous;  // the last frame added, as reduced ("Smaller Size" only)
  const int count = window.FrameItemCount();
  for (int i = 0; i < count; ++i) {
    if (IsExcluded(window.FrameItemCaption(i))) continue;
    window.SetStatusText(BuildProgressText(i, count));
    window.SetProgress(BuildPercent(i, count));
    window.PumpMessages();
    window.PumpMessages();
    if (window.Cancelled()) throw EAbort(kBuildCancelledText);  // the partial animation is dropped

    const TFrameOptions options = window.FrameOptions();
    std::unique_ptr<TGIFImage> current = ReduceFrame(folder, i, options);
    const TGIFSubImage& frame = *current->Frames->Frame(0);

    TRepeatScanResult scan;
    const TGIFSubImage* previous_frame = previous ? previous->Frames->Frame(0) : nullptr;
    // Frames of another size (frame files changed from outside) are added without transparency.
    if (options.smaller_size && previous_frame && SameSize(frame, *previous_frame)) {
      scan = ScanRepeats(ViewOf(frame), ViewOf(*previous_frame));
    }

    auto* added = new TGIFSubImage(result.get());
    added->Assign(const_cast<TGIFSubImage*>(&frame));
    if (UseTransparency(frame.ImageWidth(), frame.ImageHeight(), scan)) {
      ReplaceRepeats(ViewOf(frame), ViewOf(*previous_frame), added->Pixels.get(), added->ImageWidth(),
                     static_cast<uint8_t>(scan.transparent_index));
      AddGifFrame(*result, added, scan.transparent_index, delay);
    } else {
      AddGifFrame(*result, added, -1, delay);
    }
    if (options.smaller_size) previous = std::move(current);
  }

  window.ShowAnimation(std::move(result));
  window.SetStatusText(kBuildFinishedText);
  progress.Hide();
  window.PumpMessages();
}
