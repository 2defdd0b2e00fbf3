// The build of the animation: every frame file of the list that is not excluded
// is read, cropped, zoomed, given rounded corners, reduced to 256 colours and
// appended to one animated GIF with a common delay; the first frame carries a
// loop-forever extension. In "Smaller Size" mode each frame after the first
// holds only what changed on the picture a viewer sees (assembly/smaller_size_stage).
#pragma once

#include <memory>
#include <string>

#include "assembly/frame_list.h"
#include "assembly/frame_treatment.h"
#include "capture/capture_host.h"
#include "capture/frame_folder.h"

class TGIFImage;
class TPersistent;

// Everything the build reads from and shows on the window.
class TBuildWindow : public virtual TWaitHost, public virtual TProgressHost {
 public:
  // Read once at the start of the build.
  virtual int32_t Latency() = 0;
  // The frame list: item i (from 0) stands for the frame file "frame" + (i + 1) + ".bmp".
  virtual int FrameItemCount() = 0;
  virtual std::string FrameItemCaption(int index) = 0;
  // The animation-wide edits, read once at the start of the build.
  virtual int SpeedPercent() { return 100; }
  virtual TFrameOrder Order() { return TFrameOrder::Forward; }
  // Asked anew for every frame: a live window may change the options.
  virtual TFrameOptions FrameOptions() = 0;
  // Takes the finished animation (it replaces what the preview showed).
  virtual void ShowAnimation(std::unique_ptr<TGIFImage> animation) = 0;
};

// Runs the build. A frame file that is missing or cannot be decoded, or a zoom
// text that is not a whole number, raises; the partly built animation is then
// discarded, the preview keeps what it showed and the progress window is hidden.
// The window's Cancelled() stops it the same way between frames, with EAbort
// carrying kBuildCancelledText.
void BuildAnimation(TBuildWindow& window, const TFrameFolder& folder);

// Appends `source` (a one-frame TGIFImage or an 8-bit bitmap) to `result` with a
// graphic control extension of `delay` hundredths of a second, transparent when
// `transparent_index` >= 0; frame 0 first gets a loop extension (repeat forever).
// Gives the index of the new frame.
int AddGifFrame(TGIFImage& result, TPersistent* source, int transparent_index, int delay);
