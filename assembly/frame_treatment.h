// The treatment of one frame before it is reduced: crop, zoom, rounded corners,
// caption.
// The build and the preview share it, with the differences stated on each call.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "assembly/frame_caption.h"
#include "assembly/frame_differ.h"

class TBitmap;

// The options of the build, as the window shows them when a frame is treated.
struct TFrameOptions {
  int crop_left = 0;
  int crop_right = 0;
  int crop_top = 0;
  int crop_bottom = 0;
  int zoom_percent = 100;  // 100 keeps the size
  // When above 0: the size the frame is resampled to after the crop, in place
  // of the zoom (the command line's --width and --height).
  int scaled_width = 0;
  int scaled_height = 0;
  bool round_corners = false;
  bool transparent_corners = false;  // with round_corners: the corners are transparent, not white
  bool grayscale = false;         // "GrayScale" rather than "256Colors"
  bool floyd_steinberg = true;    // "FloydSteinberg" rather than "Nearest"
  bool smaller_size = false;      // "Smaller Size" rather than "Best Quality"
  int tolerance = kDefaultTolerance;  // "Smaller Size": how far a colour may move and count as unchanged
  TCaptionOptions caption;        // drawn last, when its text is not empty
  // The reference frame's size (the video's frame size): the crop is measured on it.
  int reference_width = 0;
  int reference_height = 0;
};

// Cuts the crop from `picture` when any crop value is above 0: the result
// measures the reference size less the crop, and holds the block of the picture
// at (left, top) that measures the picture's size less the crop. Raises
// EInvalidGraphic when the crop leaves no width or no height.
void CropFrame(TBitmap& picture, const TFrameOptions& options);

// The size a frame of `width` x `height` (after the crop) is resampled to: the
// scaled size when one is set, else the zoom's; nothing when it keeps its size.
// Raises EInvalidGraphic when the zoom leaves no width or no height.
std::optional<std::pair<int, int>> ResampledSize(int width, int height, const TFrameOptions& options);

// Paints the four corners white: a 40-pixel white pen draws a rounded rectangle
// with a 100 x 100 corner ellipse from (-20, -20) to (width + 20, height + 20).
void RoundFrameCorners(TBitmap& picture);

// The preview's inputs: the texts of the four crop spin edits and of the zoom.
struct TPreviewOptions {
  std::string crop_left = "0";
  std::string crop_right = "0";
  std::string crop_top = "0";
  std::string crop_bottom = "0";
  std::string zoom = "100";
  bool round_corners = false;
  TCaptionOptions caption;
};

// Makes the crop and zoom preview of the reference frame into `preview`. False,
// leaving `preview` alone, when a text is empty or the crop leaves no picture (the
// window then keeps its last preview). Spin-edit values are used: a crop that is
// not a number counts as 0, a zoom that is not a number as 5.
bool MakePreview(const TBitmap& reference, const TPreviewOptions& options, TBitmap& preview);

// "% (" + width + "x" + height + ")".
std::string PreviewSizeText(int width, int height);
