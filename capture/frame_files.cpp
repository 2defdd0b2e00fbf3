#include "capture/frame_files.h"

#include "platform/bitmap.h"
#include "platform/jpeg/jpeg_image.h"

void WriteFrameFile(const TBitmap& frame, const std::string& file_name) {
  TJPEGImage jpeg;
  jpeg.Assign(const_cast<TBitmap*>(&frame));
  jpeg.SaveToFile(file_name);
}

void ReadFrameFile(const std::string& file_name, TBitmap& frame) {
  TJPEGImage jpeg;
  jpeg.LoadFromFile(file_name);
  frame.Assign(&jpeg);
  if (frame.PixelFormat() != pf24bit) frame.SetPixelFormat(pf24bit);
}
