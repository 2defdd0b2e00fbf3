#include "assembly/build_pipeline.h"

#include <deque>
#include <future>
#include <vector>

#include "assembly/best_quality_stage.h"
#include "assembly/build_text.h"
#include "assembly/frame_edits.h"
#include "assembly/frame_marks.h"
#include "assembly/frame_reduce.h"
#include "assembly/frame_sink.h"
#include "assembly/smaller_size_stage.h"
#include "assembly/transparent_corners.h"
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

namespace {

constexpr int kMaxDelay = 65535;  // the delay field holds 16 bits

// A frame being treated on a worker, waiting for its turn in the animation:
// reduced whole, or only treated when the stage reduces it.
struct TPendingFrame {
  TFrameOptions options;
  int delay;
  std::future<TReducedFrame> reduced;
  std::future<std::unique_ptr<TTreatedFrame>> treated;
};

// Holds back the last frame built until the next one shows whether it is to
// be shown longer, and hands the frames before it to the sink.
class TFrameOutput {
 public:
  explicit TFrameOutput(TFrameSink& sink) : sink_(sink) {}

  void Add(TStagedFrame staged, int delay) {
    if (held_) sink_.Add(std::move(held_), std::move(held_data_));
    held_ = std::move(staged.frame);
    held_data_ = std::move(staged.image_data);
    AddFrameExtensions(*held_, first_, staged.transparent_index, delay);
    if (staged.keep) held_->ControlExtension->SetFrameDisposal(disposeKeep);
    first_ = false;
  }

  // The frame before shows `delay` longer; past the delay field's reach an
  // invisible frame carries it.
  void Lengthen(int delay) {
    TGIFGraphicControlExtension* control = held_ ? held_->ControlExtension : nullptr;
    if (control && control->DelayCentiseconds() + delay <= kMaxDelay) {
      control->SetDelayCentiseconds(uint16_t(control->DelayCentiseconds() + delay));
      return;
    }
    Add(InvisibleFrame(), delay);
  }

  void Finish() {
    if (held_) sink_.Add(std::move(held_), std::move(held_data_));
    sink_.Finish();
  }

  // Whether the frames' image data is worth coding as they are made.
  bool TakesImageData() const { return sink_.TakesImageData(); }

 private:
  TFrameSink& sink_;
  std::unique_ptr<TGIFSubImage> held_;
  std::unique_ptr<TMemoryStream> held_data_;  // the held frame's image data, when coded already
  bool first_ = true;
};

}  // namespace

struct TFrameBuild::TState {
  TState(TFrameSink& sink, TWorkerPool* workers, TInterFrameStage* stage)
      : pool(workers ? *workers : inline_work), stage(stage ? *stage : smaller_size), output(sink) {}

  // The oldest frame goes through the stage when its options ask for it (in
  // animation order, on this thread) and out.
  void FinishOldest() {
    TPendingFrame next = std::move(pending.front());
    pending.pop_front();
    TStagedFrame staged;
    int screen_width = 0, screen_height = 0;  // of the treated picture
    if (next.options.smaller_size) {
      const std::unique_ptr<TTreatedFrame> treated = next.treated.get();
      staged = stage.Process(treated->view, next.options);
      screen_width = treated->view.width, screen_height = treated->view.height;
    } else {
      TReducedFrame reduced = next.reduced.get();
      // Corners cleared after the stage change the pixels: those frames are coded later.
      const bool clears_corners = next.options.round_corners && next.options.transparent_corners;
      staged = best_quality.Process(reduced.source->view, std::move(reduced.frame),
                                    output.TakesImageData() && !clears_corners);
      screen_width = reduced.source->view.width, screen_height = reduced.source->view.height;
    }
    if (staged.frame && next.options.round_corners && next.options.transparent_corners) {
      staged.transparent_index =
          ClearFrameCorners(*staged.frame, staged.transparent_index, screen_width, screen_height);
    }
    if (staged.frame) {
      output.Add(std::move(staged), next.delay);
    } else {
      output.Lengthen(next.delay);
    }
  }

  TWorkerPool inline_work{0};
  TWorkerPool& pool;
  TSmallerSizeStage smaller_size;
  TBestQualityStage best_quality;
  TInterFrameStage& stage;
  TFrameOutput output;
  std::deque<TPendingFrame> pending;
};

TFrameBuild::TFrameBuild(TFrameSink& sink, TWorkerPool* workers, TInterFrameStage* stage)
    : state_(std::make_unique<TState>(sink, workers, stage)) {}

// Frames still in work finish unseen: each job holds what it was given.
TFrameBuild::~TFrameBuild() = default;

void TFrameBuild::Add(TFramePicture picture, const TFrameOptions& options, int delay) {
  TState& s = *state_;
  TPendingFrame frame{options, delay, {}, {}};
  if (options.smaller_size) {
    frame.treated = s.pool.Run([picture = std::move(picture), options] {
      auto treated = std::make_unique<TTreatedFrame>();
      TreatFramePicture(picture, options, *treated);
      return treated;
    });
  } else {
    frame.reduced = s.pool.Run([picture = std::move(picture), options] { return ReduceFramePicture(picture, options); });
  }
  s.pending.push_back(std::move(frame));
  // Frames in work ahead of the one the stage takes next: enough to keep
  // every worker busy, few enough that memory does not grow with the count.
  const size_t ahead = static_cast<size_t>(s.pool.Threads()) + 1;
  while (s.pending.size() >= ahead) s.FinishOldest();
}

void TFrameBuild::Finish() {
  TState& s = *state_;
  while (!s.pending.empty()) s.FinishOldest();
  s.output.Finish();
}

void BuildFrames(TBuildWindow& window, TFrameSink& sink, TInterFrameStage* stage, TWorkerPool* workers) {
  const int32_t latency = window.Latency();
  const TFrameList list = window.FrameList();
  TFrameBuild build(sink, workers, stage);
  TProgressShown progress(window);
  window.PumpMessages();

  const int count = static_cast<int>(list.frames.size());
  const bool forward = list.order == TFrameOrder::Forward;
  const std::vector<int> shown = PlayOrder(IncludedFrames(list), list.order);
  const int steps = static_cast<int>(shown.size());
  for (int step = 0; step < steps; ++step) {
    const TFrameEntry& entry = list.frames[shown[step]];
    // Forward builds count list items, excluded ones too; other orders count
    // positions in the play order.
    const int at = forward ? shown[step] : step;
    const int of = forward ? count : steps;
    window.SetStatusText(BuildProgressText(at, of));
    window.SetProgress(BuildPercent(at, of));
    window.PumpMessages();
    window.PumpMessages();
    if (window.Cancelled()) throw EAbort(kBuildCancelledText);  // the partial animation is dropped

    TFrameOptions options = window.FrameOptions();
    options.caption = CaptionOfItem(options.caption, shown[step]);
    build.Add(TFramePicture{nullptr, entry.file_name}, options, FrameDelay(list, entry, latency));
  }
  build.Finish();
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
