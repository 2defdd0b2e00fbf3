// One frame from its file to palette indices: read, crop (a sub-view of the
// decoded picture), zoom (the half-tone kernel into one new picture), round
// the corners, draw the caption, reduce (indices written straight into the
// frame's rows).
#pragma once

#include <memory>
#include <string>

#include "assembly/frame_treatment.h"
#include "platform/bitmap.h"
#include "platform/pixel_view.h"

class TGIFSubImage;

// A frame's treated picture: `view` (Bgr24) lies in one of the bitmaps held
// here, so the holder stays where it is while the view is used.
struct TTreatedFrame {
  TBitmap decoded;
  TBitmap treated;  // the zoomed picture, or a cropped one that gets corners
  TMutablePixelView view;
};

// Reads `file_name` and treats it as the options say. Raises as the frame
// treatment does, and when the file is missing or cannot be decoded.
void TreatFrameFile(const std::string& file_name, const TFrameOptions& options, TTreatedFrame& out);

// A new frame of no image holding `picture` (Bgr24) reduced by the options'
// colour method and dithering, with a 256-entry colour table (the palette's
// entries, then black).
std::unique_ptr<TGIFSubImage> ReduceView(TPixelView picture, const TFrameOptions& options);

// TreatFrameFile, then ReduceView. Touches nothing shared: frames may be
// treated and reduced on several threads at once.
std::unique_ptr<TGIFSubImage> ReduceFrameFile(const std::string& file_name, const TFrameOptions& options);
