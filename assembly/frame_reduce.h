// One frame from its file to palette indices: read, crop (a sub-view of the
// decoded picture), zoom (the half-tone kernel into one new picture), round
// the corners, reduce (indices written straight into the frame's rows).
#pragma once

#include <memory>
#include <string>

#include "assembly/frame_treatment.h"

class TGIFSubImage;

// Reads `file_name` and makes a new frame of no image from it: the treated
// picture's size, its pixels reduced by the options' colour method and
// dithering, a 256-entry colour table (the palette's entries, then black).
// Raises as the frame treatment does, and when the file is missing or cannot
// be decoded. Touches nothing shared: frames may be reduced on several
// threads at once.
std::unique_ptr<TGIFSubImage> ReduceFrameFile(const std::string& file_name, const TFrameOptions& options);
