// The pictures a viewer shows while an animated GIF plays: each frame drawn
// over what the frames before it left on the logical screen, transparent
// pixels leaving what lies under them, and each frame disposed of (kept,
// cleared to the background, or put back to what was under it) before the
// next one is drawn.
//
// The background is black: pixels no frame has drawn yet and those a frame
// clears after itself show black (a 24-bit picture has no transparency).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pixel_view.h"

class TGIFImage;
class TGIFSubImage;

class TGifCompositor {
 public:
  // A screen of the image's logical size, all background. EInvalidGraphic
  // when it would take more than GIFLoadMemoryBudget bytes.
  explicit TGifCompositor(TGIFImage& image);

  // Disposes of the frame drawn before, draws `frame` and answers the screen
  // (Bgr24, valid until the next call). Parts of the frame outside the screen
  // are cut off; indices beyond the frame's colour table draw black.
  TPixelView Draw(TGIFSubImage& frame);

  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  struct TArea {
    int left = 0, top = 0, width = 0, height = 0;
  };
  void Dispose();

  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> screen_;  // Bgr24, width_ * 3 bytes a row
  uint8_t disposal_ = 0;         // of the frame drawn last
  TArea drawn_;                  // where it was drawn (cut to the screen)
  std::vector<uint8_t> under_;   // what lay under it, when its disposal puts that back
};

// The delay of a frame in milliseconds as viewers play it: its control
// extension's hundredths of a second, with 0 and 1 (and no extension) shown
// for 100 ms.
int32_t ViewerDelayMs(TGIFSubImage& frame);
