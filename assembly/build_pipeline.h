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

#include <future>
#include <map>
#include <memory>
#include <string>

#include "assembly/frame_list.h"
#include "assembly/frame_reduce.h"
#include "assembly/frame_treatment.h"
#include "capture/capture_host.h"

class TFrameSink;
class TGIFImage;
class TGIFSubImage;
class TInterFrameStage;
class TWorkerPool;

// Frames reduced before the build started (on the workers, while the capture
// was still going on), by frame file. The build takes each at most once in
// place of reading and reducing the file itself, so whoever adds one must
// have reduced it with the very options the build will use; a frame shown
// twice (ping-pong) is reduced anew the second time.
class TEarlyReductions {
 public:
  using TReduced = std::future<TReducedFrame>;

  void Add(const std::string& file_name, TReduced reduced) { reduced_[file_name] = std::move(reduced); }
  // The reduction of `file_name`, or an invalid future when there is none.
  TReduced Take(const std::string& file_name);
  size_t Count() const { return reduced_.size(); }
  // Drops them all (the jobs still running finish unseen).
  void Clear() { reduced_.clear(); }

 private:
  std::map<std::string, TReduced> reduced_;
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
// result is the same as without workers. A frame file that is missing or
// cannot be decoded, or a zoom text that is not a whole number, raises; the
// progress window is then hidden and the frames already in the sink stay
// there. The window's Cancelled() stops it the same way between frames, with
// EAbort carrying kBuildCancelledText. Reductions in `early` are taken in
// place of reducing their frame files again (not in "Smaller Size" mode).
void BuildFrames(TBuildWindow& window, TFrameSink& sink, TInterFrameStage* stage = nullptr,
                 TWorkerPool* workers = nullptr, TEarlyReductions* early = nullptr);

// The window's build: the frames make one TGIFImage that the window shows.
// On an error the partly built animation is discarded and the preview keeps
// what it showed.
void BuildAnimation(TBuildWindow& window);

// Gives `frame` its extensions: a loop extension (repeat forever) first when
// it is the animation's first frame, then a graphic control extension of
// `delay` hundredths of a second, transparent when `transparent_index` >= 0.
void AddFrameExtensions(TGIFSubImage& frame, bool first, int transparent_index, int delay);
