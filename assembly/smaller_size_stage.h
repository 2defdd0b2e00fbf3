// The "Smaller Size" stage of the build: each frame is compared with what a
// viewer already shows and only its changed part is stored.
//
// The first frame (and a frame whose size differs from the one before) is stored
// whole. Every later one is stored as the smallest rectangle holding the pixels
// that moved by more than the tolerance since they were last drawn, reduced on its
// own so that its colour table is spent on that rectangle alone; unchanged
// pixels inside it are transparent and every frame keeps what is under it
// ("do not dispose"). Above tolerance 0, a changed pixel whose shown colour is
// about as close to its own as its reduced colour may stay transparent, and a
// pixel may take a nearby colour of the frame's table, wherever that lets the
// frame's LZW strings run longer (rect_frame.h). A frame with nothing to draw
// is not stored: the frame before it is shown longer instead.
//
// One stage serves one build, frame after frame in order, on one thread.
#pragma once

#include <cstdint>
#include <vector>

#include "assembly/frame_differ.h"
#include "assembly/frame_treatment.h"
#include "assembly/rect_frame.h"

class TBitmap;
class TGIFImage;

class TSmallerSizeStage {
 public:
  // Adds the treated `picture` to `result` with `delay` hundredths of a second,
  // reduced by the colour method and dithering of `options` and compared with
  // `options.tolerance`. `picture` is converted to 24 bits in place.
  void AddFrame(TGIFImage& result, TBitmap& picture, const TFrameOptions& options, int delay);

 private:
  void Append(TGIFImage& result, const TRectFrame& frame, int delay);
  // Shows the last frame added `delay` longer.
  void Lengthen(TGIFImage& result, int delay);

  TShownCanvas shown_;  // in the frames' reduced colours
  TShownCanvas drawn_;  // in the colours before reduction
  TFrameChange change_;
  TRectFrame frame_;
};
