// "Best Quality" between frames: every frame is reduced whole, with its own
// table, and only what a viewer would see change is stored, without losing a
// pixel of what the frames chose.
//
// A frame is stored as the smallest rectangle holding the pixels whose chosen
// colour differs from the one already shown; inside it the others are
// transparent or repeat the shown colour, whichever codes shorter (the LZW walk
// of gif/lzw_choice.h settles that), and every frame keeps what is under it
// ("do not dispose"). A frame that changes nothing is not stored: the build
// shows the frame before it longer.
//
// Still areas stay still: where the source has not moved by more than
// kStillLevels in any channel since the shown colour was drawn, the pixel keeps
// the colour shown when that colour only approximated the source (it was
// reduced or dithered) or when the frame cannot show its source exactly
// anyway (its table lacks some of the source's colours). Without this every
// frame's own palette and dither pattern would make a still camera picture
// crawl, and a still screen beside a video would follow each frame's table
// and the source's own 1-level jitter. In a frame whose table holds every
// colour of its source, a pixel shown exactly takes the frame's colour
// whenever it differs, so such frames stay lossless. Only a frame whose rectangle needs every entry of a full table
// (a table the reduction did not leave one short) draws a still pixel anew
// when its shown colour is not in the table.
//
// The stage walks a frame twice: once to settle each pixel's fate, the
// rectangle and its table while bringing the shown picture up to date, and
// once over the rectangle to write its indices, in place, into the reduced
// frame's own rows (which then become the stored frame), with the LZW choice
// and, when asked, the LZW coding of those rows following a few rows behind.
//
// One stage serves one build, frame after frame in animation order, on one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "assembly/frame_differ.h"
#include "assembly/smaller_size_stage.h"
#include "platform/pixel_view.h"

class TGIFSubImage;

// How far (largest channel difference) the source may drift from the colour a
// pixel had when its shown colour was drawn for the pixel to count as still.
// Camera noise under it moves nothing; anything a viewer would see moves more.
constexpr int kStillLevels = 2;

class TBestQualityStage {
 public:
  // `source` is the treated picture (Bgr24) and `reduced` that picture reduced
  // whole (a frame of the same size with its colour table). Gives the frame to
  // add, without extensions, made of `reduced` itself; no frame when nothing a
  // viewer sees changes. With `code`, the frame usually comes with its image
  // data coded (exact LZW), for a caller that leaves its pixels as they are.
  TStagedFrame Process(TPixelView source, std::unique_ptr<TGIFSubImage> reduced, bool code = false);

 private:
  TShownCanvas shown_;  // what a viewer sees after the frames so far
  TShownCanvas drawn_;  // each pixel's source colour when its shown colour was chosen
  std::vector<uint8_t> state_;
  std::vector<uint8_t> offered_count_;
  std::vector<uint8_t> offered_;
  std::vector<uint32_t> colours_;  // the stored frame's table
};
