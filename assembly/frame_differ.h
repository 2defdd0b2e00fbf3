// Inter-frame differencing for "Smaller Size": which pixels of a new frame differ
// from what a viewer already shows, and the smallest rectangle holding them.
//
// What a viewer shows is every earlier frame drawn over the ones before it, with
// nothing disposed. The build keeps that picture twice at 24 bits (TShownCanvas):
// in the colours the frames' tables give, and in the colours each pixel had in
// its frame before reduction. Changes are measured against the second: dithering
// scatters the reduced colours by more than any sensible tolerance, so against
// the first every dithered pixel would look changed in every frame, while the
// colours before reduction only move when the picture does.
//
// A pixel counts as unchanged when its colour lies within `tolerance` of the one
// it had when it was last drawn, measured as the largest of the three channel
// differences: a pixel left alone is then off by at most `tolerance` in any
// channel plus the reduction error it was drawn with. 0 is the exact rule.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pixel_view.h"

// The tolerance of the window's "Smaller Size" and of `convert --smaller-size`.
// Chosen by measurement on natural video and screen recordings (bench/quality).
constexpr int kDefaultTolerance = 4;
constexpr int kMaxTolerance = 255;

// A picture of the screen's size after the frames added so far (Bgr24, owned here).
class TShownCanvas {
 public:
  // Starts over with a black canvas of width x height.
  void Reset(int width, int height);
  bool Empty() const { return width_ <= 0 || height_ <= 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  TPixelView View() const;
  TMutablePixelView MutableView();

 private:
  std::vector<uint8_t> pixels_;
  int width_ = 0;
  int height_ = 0;
};

// A rectangle of the screen, in pixels.
struct TScreenRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  bool Empty() const { return width <= 0 || height <= 0; }
};

// The changed part of a frame: the smallest rectangle holding every changed pixel
// and, over that rectangle, 1 for a changed pixel and 0 for an unchanged one
// (rows top to bottom, `width` bytes each). Empty when nothing changed.
struct TFrameChange : TScreenRect {
  std::vector<uint8_t> changed;

  bool Changed(int x, int y) const { return changed[size_t(y) * size_t(width) + size_t(x)] != 0; }
};

// The largest of the channel differences of two Bgr24 pixels.
inline int ColourDistance(const uint8_t* a, const uint8_t* b) {
  const int d0 = a[0] > b[0] ? a[0] - b[0] : b[0] - a[0];
  const int d1 = a[1] > b[1] ? a[1] - b[1] : b[1] - a[1];
  const int d2 = a[2] > b[2] ? a[2] - b[2] : b[2] - a[2];
  const int d = d0 > d1 ? d0 : d1;
  return d > d2 ? d : d2;
}

// Compares `frame` with `shown` (both Bgr24, the same size) and fills `change`;
// its buffer is reused from call to call.
void FindChanges(TPixelView shown, TPixelView frame, int tolerance, TFrameChange& change);

// Copies the changed rectangle of `frame` into `out` (Bgr24, the rectangle's
// size). An unchanged pixel takes the colour of the changed pixel before it in
// row order (the first changed pixel for those before it), so a palette made
// from `out` is spent on the changed colours only and dithering sees no edges.
void CopyChangedRect(TPixelView frame, const TFrameChange& change, TMutablePixelView out);

// Copies the changed pixels of `frame` (the change's rectangle of it) into
// `picture`, both Bgr24 of the same size.
void KeepChanged(TPixelView frame, const TFrameChange& change, TMutablePixelView picture);
