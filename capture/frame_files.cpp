#include "capture/frame_files.h"

#include <fstream>

#include "platform/bitmap.h"
#include "platform/jpeg/jpeg_image.h"
#include "platform/stream.h"

void WriteFrameFile(const TBitmap& frame, const std::string& file_name) {
  TBitmap copy;
  const TBitmap* picture = &frame;
  if (frame.PixelFormat() != pf24bit) {
    copy.Assign(const_cast<TBitmap*>(&frame));
    copy.SetPixelFormat(pf24bit);
    picture = &copy;
  }
  // Frame folders may be shared or unpacked from elsewhere: the file is made
  // anew, never written through a link that stands under its name.
  TFileStream file(file_name, fmCreateNew);
  const_cast<TBitmap*>(picture)->SaveToStream(&file);
}

namespace {

bool StartsAsBitmap(const std::string& file_name) {
  char magic[2] = {};
  std::ifstream file(file_name, std::ios::binary);
  return file.read(magic, 2) && magic[0] == 'B' && magic[1] == 'M';
}

}  // namespace

void ReadFrameFile(const std::string& file_name, TBitmap& frame) {
  if (StartsAsBitmap(file_name)) {
    frame.LoadFromFile(file_name);
  } else {
    TJPEGImage jpeg;
    jpeg.LoadFromFile(file_name);
    frame.Assign(&jpeg);
  }
  if (frame.PixelFormat() != pf24bit) frame.SetPixelFormat(pf24bit);
}

void WriteJpegFile(const TBitmap& picture, const std::string& file_name) {
  TJPEGImage jpeg;
  jpeg.Assign(const_cast<TBitmap*>(&picture));
  jpeg.SaveToFile(file_name);
}
