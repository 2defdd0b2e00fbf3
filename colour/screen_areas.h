// Screen-like areas of a picture: where dithering would only add noise.
//
// Error diffusion serves pictures whose colours blend into each other
// (photographs, gradients, camera noise); on what a screen shows (flat
// colour, text, lines) it only scatters pixels of neighbouring entries
// around edges and over flat areas whose colour the table lacks. The
// picture itself tells the two apart: each block of kBlockSize pixels
// square is judged with the blocks around it (farther where those are all
// one colour) by the steps between
// neighbouring pixels. A screen-like area has mostly equal neighbours, and
// where they differ they differ sharply; a smooth gradient has equal
// neighbours too, but steps of a few levels between them, and a natural
// picture has almost no equal neighbours at all.
//
// Only the picture is read, so the same picture always gets the same areas:
// a still part of an animation is judged alike in every frame.
//
// Thread rule: one map serves one picture on one thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pixel_view.h"

class TScreenAreas {
 public:
  static constexpr int kBlockSize = 8;
  // Neighbours differing by at most this many levels in every channel make
  // a gentle step, as in a gradient; more is a sharp one, as at an edge.
  static constexpr int kGentleStep = 4;

  // Judges every block of the Bgr24 `picture`. Returns whether any block is
  // screen-like. Allocates only when the picture has more blocks than the
  // last one.
  bool Scan(const TPixelView& picture);

  // Scan in pieces, for a caller that reads the picture row by row anyway:
  // Begin, then ScanRow for every row in any order (a row is read with the
  // one below it, so while both are still in cache), then Judge, which
  // returns what Scan returns.
  void Begin(const TPixelView& picture);
  void ScanRow(int y);
  bool Judge();

  // One flag a pixel of row `y` of the last picture scanned, which must not
  // have changed since (1: a pixel of a screen-like area that has the colour
  // of a neighbour above, below or beside it; 0: any other). Inside a
  // screen-like area this leaves out the odd pixel of a photograph's
  // texture, so that a picture with flat parts of its own (a sky, clipped
  // shadows) keeps its texture dithered. Valid until the next call or Scan.
  const uint8_t* Row(int y);

 private:
  struct TSteps {
    uint32_t Equal = 0, Gentle = 0, Pairs = 0;  // the rest of the Pairs are sharp
  };
  // The steps of the blocks within `radius` blocks of block (bx, by).
  TSteps Around(int bx, int by, int radius) const;
  int FWidth = 0, FHeight = 0, FColumns = 0, FRows = 0;
  std::vector<TSteps> FSteps;     // per block: the steps from its pixels to the right and down
  std::vector<TSteps> FTotals;    // per block corner (one more each way): the steps of the blocks above and left
  std::vector<uint8_t> FBlocks;   // per block: 1 when screen-like
  std::vector<uint8_t> FRow;      // the flags of one pixel row
  std::vector<uint8_t> FEqualMarks, FGentleMarks;  // per pixel of a row: its equal and gentle steps
  // Per pixel of the row Row() works on: whether it equals its right, upper
  // and lower neighbours; and the mask of its block's band (FMaskBand).
  std::vector<uint8_t> FSameRight, FSameAbove, FSameBelow, FMask;
  int FMaskBand = -1;
  bool FBandHasScreen = false;
  TPixelView FPicture;            // the picture scanned last
};
