// Frame files: JPEG with the encoder's defaults (quality 90, baseline, colour),
// written by the sequence capture and read back by the build and the preview.
#pragma once

#include <string>

class TBitmap;

// Encodes `frame` and writes it to `file_name`, replacing an existing file.
// Raises a stream or graphic error when the file cannot be written.
void WriteFrameFile(const TBitmap& frame, const std::string& file_name);

// Decodes the JPEG file at full scale into a 24-bit bitmap. Raises when the
// file is missing or is not a JPEG picture.
void ReadFrameFile(const std::string& file_name, TBitmap& frame);
