/*
 * Gives each GIF stream item a default required version of 87a, forwards its warnings to the
 * owning image, and builds file reading and writing on the item's own stream methods. The trailer
 * writes and checks its single byte.
 */
#include "gif/gif_item.h"

#include "gif/gif_image.h"
#include "gif/gif_messages.h"
#include "gif/gif_stream_io.h"

TGIFFormatVersion TGIFItem::RequiredVersion() { return fv87a; }

void TGIFItem::ReportWarning(int severity, const std::string& message) {
  if (OwnerImage != nullptr) OwnerImage->ReportWarning(this, severity, message);
}

void TGIFItem::WriteToFile(const std::string& fileName) {
  TFileStream stream(fileName, fmCreate);
  WriteTo(&stream);
}

void TGIFItem::ReadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  ReadFrom(&stream);
}

void TGIFTrailer::WriteTo(TStream* stream) { gif_io::WriteByte(stream, kTrailer); }

void TGIFTrailer::ReadFrom(TStream* stream) {
  uint8_t b = 0;
  // A wrong byte gives a severity-1 warning and reading goes on; when TryReadByte fails, no check
  // is made.
  if (gif_io::TryReadByte(stream, b) && b != kTrailer) ReportWarning(1, kMsgInvalidTrailer);
}
