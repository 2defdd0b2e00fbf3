#include "assembly/build_pipeline.h"

#include <vector>

#include "assembly/build_text.h"
#include "assembly/frame_edits.h"
#include "assembly/frame_marks.h"
#include "assembly/smaller_size_stage.h"
#include "capture/frame_files.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_sub_image.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"

namespace {

// Reads and treats the frame of list item `index`.
void LoadFrame(const TFrameFolder& folder, int index, const TFrameOptions& options, TBitmap& picture) {
  ReadFrameFile(folder.FrameFile(index + 1), picture);
  TreatFrame(picture, options);
}

// Reads, treats and reduces the frame of list item `index`.
std::unique_ptr<TGIFImage> ReduceFrame(const TFrameFolder& folder, int index, const TFrameOptions& options) {
  TBitmap picture;
  LoadFrame(folder, index, options, picture);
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
  const int delay = ScaledDelay(window.Latency(), window.SpeedPercent());
  const TFrameOrder order = window.Order();
  TProgressShown progress(window);
  window.PumpMessages();

  auto result = std::make_unique<TGIFImage>();
  TSmallerSizeStage smaller;
  const int count = window.FrameItemCount();
  std::vector<int> included;
  for (int i = 0; i < count; ++i) {
    if (!IsExcluded(window.FrameItemCaption(i))) included.push_back(i);
  }
  const bool forward = order == TFrameOrder::Forward;
  const std::vector<int> shown = PlayOrder(included, order);
  const int steps = static_cast<int>(shown.size());
  for (int step = 0; step < steps; ++step) {
    const int i = shown[step];
    // Forward builds count list items as they always did; other orders count
    // positions in the play order.
    const int at = forward ? i : step;
    const int of = forward ? count : steps;
    window.SetStatusText(BuildProgressText(at, of));
    window.SetProgress(BuildPercent(at, of));
    window.PumpMessages();
    window.PumpMessages();
    if (window.Cancelled()) throw EAbort(kBuildCancelledText);  // the partial animation is dropped

    const TFrameOptions options = window.FrameOptions();
    if (options.smaller_size) {
      TBitmap picture;
      LoadFrame(folder, i, options, picture);
      smaller.AddFrame(*result, picture, options, delay);
      continue;
    }
    std::unique_ptr<TGIFImage> current = ReduceFrame(folder, i, options);
    auto* added = new TGIFSubImage(result.get());
    added->Assign(current->Frames->Frame(0));
    AddGifFrame(*result, added, -1, delay);
  }

  window.ShowAnimation(std::move(result));
  window.SetStatusText(kBuildFinishedText);
  progress.Hide();
  window.PumpMessages();
}
