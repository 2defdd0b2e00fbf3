// One frame from its picture to palette indices: crop (a sub-view of the
// picture), zoom (the half-tone kernel into one new picture), round the
// corners, draw the caption, reduce (indices written straight into the
// frame's rows).
#pragma once

#include <memory>
#include <string>

#include "assembly/frame_treatment.h"
#include "platform/bitmap.h"
#include "platform/pixel_view.h"

class TGIFSubImage;

// Where a frame's picture comes from: a 24-bit picture in memory (a grab
// that shares the decoder's pixels; it is only read, so nothing is copied
// unless corners or a caption are painted), or else its frame file, read by
// whoever treats the frame.
struct TFramePicture {
  std::shared_ptr<TBitmap> picture;  // handed over whole: nobody else uses this TBitmap
  std::string file_name;
};

// A frame's treated picture: `view` (Bgr24) lies in one of the bitmaps held
// here, so the holder stays where it is while the view is used.
struct TTreatedFrame {
  TBitmap decoded;  // the frame's picture, shared with its source or read from its file
  TBitmap treated;  // the zoomed picture, or a cropped one that gets corners
  TPixelView view;
};

// Takes the frame's picture and treats it as the options say. Raises as the
// frame treatment does, and when the frame file is missing or cannot be
// decoded.
void TreatFramePicture(const TFramePicture& source, const TFrameOptions& options, TTreatedFrame& out);

// The optimised colours of a "Best Quality" frame: one short of a full table.
constexpr int kBestQualityColours = 255;

// A new frame of no image holding `picture` (Bgr24) reduced by the options'
// colour method and dithering (at most kBestQualityColours optimised colours
// outside "Smaller Size"), with a 256-entry colour table (the palette's
// entries, then black).
std::unique_ptr<TGIFSubImage> ReduceView(TPixelView picture, const TFrameOptions& options);

// A frame reduced whole, with the treated picture it was reduced from (the
// stage between frames compares pictures).
struct TReducedFrame {
  std::unique_ptr<TGIFSubImage> frame;
  std::unique_ptr<TTreatedFrame> source;
};

// TreatFramePicture, then ReduceView. Touches nothing shared: frames may be
// treated and reduced on several threads at once.
TReducedFrame ReduceFramePicture(const TFramePicture& source, const TFrameOptions& options);
