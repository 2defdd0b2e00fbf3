#include "capture/frame_files.h"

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
  // anew, never written through a link that stands under its name. Top-down
  // rows go out and come back in one piece each way, none turned over.
  TFileStream file(file_name, fmCreateNew);
  picture->SaveTopDownToStream(&file);
}

void ReadFrameFile(const std::string& file_name, TBitmap& frame) {
  // One open: the first bytes tell the formats apart, then the same stream
  // is decoded from its start.
  TFileStream file(file_name, fmOpenRead | fmShareDenyWrite);
  char magic[2] = {};
  const bool bitmap = file.Read(magic, 2) == 2 && magic[0] == 'B' && magic[1] == 'M';
  file.SetPosition(0);
  if (bitmap) {
    frame.LoadFromStream(&file);
  } else {
    TJPEGImage jpeg;
    jpeg.LoadFromStream(&file);
    frame.Assign(&jpeg);
  }
  if (frame.PixelFormat() != pf24bit) frame.SetPixelFormat(pf24bit);
}

void WriteJpegFile(const TBitmap& picture, const std::string& file_name) {
  TJPEGImage jpeg;
  jpeg.Assign(const_cast<TBitmap*>(&picture));
  jpeg.SaveToFile(file_name);
}
