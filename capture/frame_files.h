// Frame files: the frames the sequence capture hands to the build, stored
// losslessly as 24-bit BMP so that the build reads back exactly the pixels
// of the decoded video frame (JPEG's second lossy step blurred text and
// edges before the colour reduction). Stills are saved as JPEG.
#pragma once

#include <string>

class TBitmap;

// Writes `frame` as a 24-bit top-down BMP to `file_name` as a new file: an existing
// file or link of that name is removed, never written through.
// Raises a stream or graphic error when the file cannot be written.
void WriteFrameFile(const TBitmap& frame, const std::string& file_name);

// Reads a frame file into a 24-bit bitmap: a BMP, or a JPEG (frame files of
// earlier captures, stills) decoded at full scale; the content decides, not
// the name. Raises when the file is missing or is neither.
void ReadFrameFile(const std::string& file_name, TBitmap& frame);

// Encodes `picture` as JPEG with the encoder's defaults (quality 90,
// baseline, colour) and writes it to `file_name`, replacing an existing file.
void WriteJpegFile(const TBitmap& picture, const std::string& file_name);
