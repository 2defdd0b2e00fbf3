#include "assembly/build_pipeline.h"

#include <deque>
#include <future>
#include <vector>

#include "assembly/build_text.h"
#include "assembly/frame_marks.h"
#include "assembly/frame_reduce.h"
#include "assembly/frame_sink.h"
#include "assembly/repeat_stage.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_sub_image.h"
#include "platform/exceptions.h"
#include "platform/worker_pool.h"

void AddFrameExtensions(TGIFSubImage& frame, bool first, int transparent_index, int delay) {
  if (first) {
    auto* loop = new TGIFAppExtNSLoop(&frame);
    loop->RepeatCount = 0;
    frame.ExtensionBlocks->Append(loop);
  }
  auto* control = new TGIFGraphicControlExtension(&frame);
  control->SetDelayCentiseconds(static_cast<uint16_t>(delay));
  frame.ExtensionBlocks->Append(control);
  if (transparent_index >= 0) {
    control->SetTransparentFlag(true);
    control->SetTransparentIndex(transparent_index);
  }
}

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
  AddFrameExtensions(*frame, index == 0, transparent_index, delay);
  return index;
}

namespace {

// A frame being reduced on a worker, waiting for its turn in the animation.
struct TPendingFrame {
  const TFrameEntry* entry;
  TFrameOptions options;
  std::future<std::unique_ptr<TGIFSubImage>> reduced;
};

}  // namespace

void BuildFrames(TBuildWindow& window, TFrameSink& sink, TInterFrameStage* stage, TWorkerPool* workers) {
  const int32_t latency = window.Latency();
  const TFrameList list = window.FrameList();
  const std::vector<int> order = BuildOrder(list);
  TRepeatStage repeat_stage;
  if (stage == nullptr) stage = &repeat_stage;
  TWorkerPool inline_work(0);
  TWorkerPool& pool = workers ? *workers : inline_work;
  // Frames reduced ahead of the one the stage takes next: enough to keep every
  // worker busy, few enough that memory does not grow with the frame count.
  const size_t ahead = static_cast<size_t>(pool.Threads()) + 1;
  TProgressShown progress(window);
  window.PumpMessages();

  std::deque<TPendingFrame> pending;
  bool first = true;
  // The oldest frame goes through the stage (in animation order, on this
  // thread) and out to the sink.
  auto finish_oldest = [&] {
    TPendingFrame next = std::move(pending.front());
    pending.pop_front();
    std::unique_ptr<TGIFSubImage> frame = next.reduced.get();
    const int transparent_index = stage->Process(*frame, next.options);
    AddFrameExtensions(*frame, first, transparent_index, FrameDelay(list, *next.entry, latency));
    first = false;
    sink.Add(std::move(frame));
  };

  const int count = static_cast<int>(order.size());
  for (int i = 0; i < count; ++i) {
    const TFrameEntry& entry = list.frames[order[i]];
    if (entry.excluded) continue;
    window.SetStatusText(BuildProgressText(i, count));
    window.SetProgress(BuildPercent(i, count));
    window.PumpMessages();
    window.PumpMessages();
    if (window.Cancelled()) throw EAbort(kBuildCancelledText);  // the partial animation is dropped

    const TFrameOptions options = window.FrameOptions();
    pending.push_back({&entry, options, pool.Run([file = entry.file_name, options] {
                         return ReduceFrameFile(file, options);
                       })});
    while (pending.size() >= ahead) finish_oldest();
  }
  while (!pending.empty()) finish_oldest();

  sink.Finish();
  window.SetStatusText(kBuildFinishedText);
  progress.Hide();
  window.PumpMessages();
}

namespace {

// The finished animation goes to the window's preview.
class TPreviewSink final : public TAnimationSink {
 public:
  explicit TPreviewSink(TBuildWindow& window) : window_(window) {}
  void Finish() override { window_.ShowAnimation(Take()); }

 private:
  TBuildWindow& window_;
};

}  // namespace

void BuildAnimation(TBuildWindow& window) {
  TWorkerPool workers(TWorkerPool::FrameThreads());
  TPreviewSink sink(window);
  BuildFrames(window, sink, nullptr, &workers);
}
