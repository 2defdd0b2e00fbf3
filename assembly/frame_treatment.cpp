/*
 * Applies the crop, zoom, rounded corners and caption to one frame, both for the build and for the
 * window's preview. CropFrame and ResampledSize work from the numbers in TFrameOptions.
 * MakePreview reads the spin-edit texts of TPreviewOptions, crops through the same CopyBlock
 * helper, zooms with StretchBitmap, then rounds the corners and draws the caption, in that order.
 * It builds everything in its own bitmap and assigns it to `preview` only at the end, so any early
 * false return leaves the preview as it was.
 */
#include "assembly/frame_treatment.h"

#include "assembly/option_text.h"
#include "capture/stretch_bitmap.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"

namespace {

// Copies the block of `source` at (left, top) of block_width x block_height to
// (0, 0) of a new 24-bit bitmap of width x height. What lies outside the source
// stays black.
void CopyBlock(TBitmap& source, int left, int top, int block_width, int block_height, int width,
               int height, TBitmap& target) {
  // The copy goes into a separate bitmap that is assigned at the end, so `source` and `target` may
  // be the same bitmap, as CropFrame passes them.
  TBitmap block(width, height, pf24bit);
  // A picture smaller than the crop gives a block of 0 or less; the copy is then skipped.
  if (block_width > 0 && block_height > 0) {
    block.Canvas()->CopyMode = SRCCOPY;
    block.Canvas()->CopyRect(TRect{0, 0, block_width, block_height}, source.Canvas(),
                             TRect{left, top, left + block_width, top + block_height});
  }
  target.Assign(&block);
}

}  // namespace

void CropFrame(TBitmap& picture, const TFrameOptions& o) {
  // Negative values count as no crop here, but they still enter the sizes below when some other
  // value is above 0.
  if (o.crop_left <= 0 && o.crop_right <= 0 && o.crop_top <= 0 && o.crop_bottom <= 0) return;
  // The result is measured on the reference size, not on the picture's: a 640x480 reference
  // cropped 10 left and 20 right is 610 wide.
  const int width = o.reference_width - o.crop_left - o.crop_right;
  const int height = o.reference_height - o.crop_top - o.crop_bottom;
  if (width <= 0 || height <= 0) {
    throw EInvalidGraphic("The crop leaves no picture of the " + std::to_string(o.reference_width) + "x" +
                          std::to_string(o.reference_height) + " frame");
  }
  // The block copied is the picture's own size less the crop, so a picture smaller than the
  // reference does not fill the result's right and bottom edges.
  CopyBlock(picture, o.crop_left, o.crop_top, picture.Width() - o.crop_left - o.crop_right,
            picture.Height() - o.crop_top - o.crop_bottom, width, height, picture);
}

void RoundFrameCorners(TBitmap& picture) {
  TCanvas* canvas = picture.Canvas();
  canvas->Pen.Color = clWhite;
  canvas->Pen.Width = 40;
  canvas->Pen.Style = psSolid;
  canvas->Brush.Style = bsClear;
  // The outline lies 20 pixels outside each edge, so the inner half of the 40-pixel pen reaches
  // just to the border and paints inside only where the rounded corners curve in.
  canvas->RoundRect(-20, -20, picture.Width() + 20, picture.Height() + 20, 100, 100);
}

std::optional<std::pair<int, int>> ResampledSize(int width, int height, const TFrameOptions& options) {
  // A scaled size takes effect only when both sides are set, and it then replaces the zoom.
  if (options.scaled_width > 0 && options.scaled_height > 0) {
    if (options.scaled_width == width && options.scaled_height == height) return std::nullopt;
    return std::make_pair(options.scaled_width, options.scaled_height);
  }
  const int zoom = options.zoom_percent;
  if (zoom == 100) return std::nullopt;
  // At 50 %, a side of 640 becomes 320, while a side of 1 becomes 0 and raises below.
  const int zoomed_width = ZoomedSide(width, zoom), zoomed_height = ZoomedSide(height, zoom);
  if (zoomed_width <= 0 || zoomed_height <= 0) {
    throw EInvalidGraphic("A zoom of " + std::to_string(zoom) + " % leaves no picture");
  }
  return std::make_pair(zoomed_width, zoomed_height);
}

bool MakePreview(const TBitmap& reference_in, const TPreviewOptions& options, TBitmap& preview) {
  TBitmap& reference = const_cast<TBitmap&>(reference_in);
  for (const std::string* text : {&options.crop_left, &options.crop_right, &options.crop_top,
                                  &options.crop_bottom, &options.zoom}) {
    // Only the empty text sorts below a single blank; a lone blank passes and parses to the
    // minimum below.
    if (!(*text >= std::string(" "))) return false;  // an empty text stops the preview
  }
  const int left = SpinEditValue(options.crop_left, 0);
  const int right = SpinEditValue(options.crop_right, 0);
  const int top = SpinEditValue(options.crop_top, 0);
  const int bottom = SpinEditValue(options.crop_bottom, 0);
  const int width = reference.Width() - left - right;
  const int height = reference.Height() - top - bottom;
  // Unlike CropFrame, the crop is measured on the reference bitmap itself, and a crop that leaves
  // nothing returns false instead of raising.
  if (width <= 0 || height <= 0) return false;

  TBitmap picture;
  // Negative values count as no crop here, so they never widen the preview.
  if (left < 1 && right < 1 && top < 1 && bottom < 1) {
    picture.Assign(&reference);
  } else {
    CopyBlock(reference, left, top, width, height, width, height, picture);
  }
  const int zoom = SpinEditValue(options.zoom, 5);
  if (zoom != 100) {
    // A zoom that shrinks a side to 0 or less returns false and leaves the preview as it was.
    if (ZoomedSide(picture.Width(), zoom) <= 0 || ZoomedSide(picture.Height(), zoom) <= 0) return false;
    StretchBitmap(picture, ZoomedSide(picture.Width(), zoom), ZoomedSide(picture.Height(), zoom));
  }
  if (options.round_corners) RoundFrameCorners(picture);
  DrawCaption(picture, options.caption);
  preview.Assign(&picture);
  return true;
}

std::string PreviewSizeText(int width, int height) {
  // For example, 320 by 240 gives "% (320x240)".
  return "% (" + std::to_string(width) + "x" + std::to_string(height) + ")";
}
