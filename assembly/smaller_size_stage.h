// The stage between a frame's treatment and its output, where a frame may
// depend on the ones before it, and "Smaller Size", the stage the build runs:
// each frame is compared with what a viewer already shows and only its
// changed part is stored.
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
// is not stored: the build shows the frame before it longer instead.
//
// One stage serves one build, frame after frame in animation order, on one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "assembly/frame_differ.h"
#include "assembly/frame_treatment.h"
#include "assembly/rect_frame.h"
#include "platform/pixel_view.h"
#include "platform/stream.h"

class TGIFSubImage;

// What a stage makes of one picture.
struct TStagedFrame {
  std::unique_ptr<TGIFSubImage> frame;  // null: nothing to draw
  int transparent_index = -1;           // -1: an opaque frame
  bool keep = false;                    // stays under the next frame ("do not dispose")
  // The frame's image data already coded (exact LZW: minimum code size,
  // sub-blocks, terminator), valid while its pixels stay as they are; null:
  // not coded yet.
  std::unique_ptr<TMemoryStream> image_data;
};

class TInterFrameStage {
 public:
  virtual ~TInterFrameStage() = default;
  // Takes the treated picture (Bgr24) of the next frame in animation order
  // and gives the frame to add, without extensions.
  virtual TStagedFrame Process(TPixelView picture, const TFrameOptions& options) = 0;
};

class TSmallerSizeStage final : public TInterFrameStage {
 public:
  // Reduces by the colour method and dithering of `options` and compares
  // with `options.tolerance`.
  TStagedFrame Process(TPixelView picture, const TFrameOptions& options) override;

 private:
  TShownCanvas shown_;  // in the frames' reduced colours
  TShownCanvas drawn_;  // in the colours before reduction
  TFrameChange change_;
  std::vector<uint8_t> rect_;  // the changed rectangle before reduction
  TRectFrame frame_;
};

// The frame `rect` describes, drawn over what is shown ("do not dispose").
TStagedFrame StagedRectFrame(const TRectFrame& rect);

// A frame that draws nothing: one transparent pixel kept under the next. It
// carries a delay the frame before it cannot hold.
TStagedFrame InvisibleFrame();
