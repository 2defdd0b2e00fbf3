// The build of the animation: every frame of the list that is not excluded is
// read from its file, cropped, zoomed, given rounded corners, reduced to 256
// colours and appended to one animated GIF, in the list's order and with the
// delay the list gives it; the first frame carries a loop-forever extension.
// Each frame after the first holds only what changed on the picture a viewer
// sees: in "Best Quality" exactly what the frame's own reduction shows, in
// "Smaller Size" within a tolerance.
//
// The road of one frame: treat and reduce whole (frame_reduce.h), then the
// stage between frames (best_quality_stage.h); or, in "Smaller Size" mode,
// treat and that mode's stage (smaller_size_stage.h); then extensions, the sink (frame_sink.h). Each frame goes to the sink as soon as
// the next one shows how long it stays, so a streaming sink holds none of them.
#pragma once

#include <memory>

#include "assembly/frame_reduce.h"
#include "assembly/frame_treatment.h"
#include "capture/capture_host.h"
#include "capture/frame_list.h"

class TFrameSink;
class TGIFImage;
class TGIFSubImage;
class TInterFrameStage;
class TWorkerPool;

// The build's core: frames given one at a time in animation order are treated
// (and outside "Smaller Size" reduced) on the workers, a few ahead of the
// stage; the stage, the extensions and the sink take them on this thread in
// the order they came, so the result is the same with or without workers. A
// frame goes to the sink once the next one shows how long it stays.
// Thread rule: one thread calls Add and Finish; the workers touch only the
// frame they were given.
class TFrameBuild {
 public:
  // With `stage` null, the "Smaller Size" stage of the build; with `workers`
  // null, every frame is treated at once on the caller's thread.
  explicit TFrameBuild(TFrameSink& sink, TWorkerPool* workers = nullptr, TInterFrameStage* stage = nullptr);
  ~TFrameBuild();
  TFrameBuild(const TFrameBuild&) = delete;
  TFrameBuild& operator=(const TFrameBuild&) = delete;

  // The next frame of the animation, shown `delay` hundredths of a second.
  // May first finish the oldest frame in work, and raises what its treatment
  // raised (a frame file that is missing or cannot be decoded, a crop or zoom
  // that leaves no picture).
  void Add(TFramePicture picture, const TFrameOptions& options, int delay);
  // Finishes the frames still in work and then the sink.
  void Finish();

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

// Everything the build reads from and shows on the window.
class TBuildWindow : public virtual TWaitHost, public virtual TProgressHost {
 public:
  // Read once at the start of the build.
  virtual int32_t Latency() = 0;
  // The frames to build with their speed and order, read once at the start
  // of the build.
  virtual TFrameList FrameList() = 0;
  // Asked anew for every frame: a live window may change the options.
  virtual TFrameOptions FrameOptions() = 0;
  // Takes the finished animation (it replaces what the preview showed).
  virtual void ShowAnimation(std::unique_ptr<TGIFImage> animation) = 0;
};

// Runs the build into `sink`, frame by frame, through `stage` (the "Smaller
// Size" stage when null), and finishes the sink. With `workers`, frames are
// read and reduced on them, a few ahead of the stage; the stage, the sink and
// every call on the window stay on this thread, in animation order, so the
// result is the same as without workers. Each frame is read from its file.
// A frame file that is missing or cannot be decoded, or a zoom text that is
// not a whole number, raises; the progress window is then hidden and the
// frames already in the sink stay there. The window's Cancelled() stops it
// the same way between frames, with EAbort carrying kBuildCancelledText.
void BuildFrames(TBuildWindow& window, TFrameSink& sink, TInterFrameStage* stage = nullptr,
                 TWorkerPool* workers = nullptr);

// The window's build: the frames make one TGIFImage that the window shows.
// On an error the partly built animation is discarded and the preview keeps
// what it showed.
void BuildAnimation(TBuildWindow& window);

// Gives `frame` its extensions: a loop extension (repeat forever) first when
// it is the animation's first frame, then a graphic control extension of
// `delay` hundredths of a second, transparent when `transparent_index` >= 0.
void AddFrameExtensions(TGIFSubImage& frame, bool first, int transparent_index, int delay);
