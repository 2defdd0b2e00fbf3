/*
 * Keeps the decoded picture in bitmap_ and, when known, the encoded bytes in data_. Loading a
 * stream fills both, so saving writes the bytes read. Assigning a bitmap clears data_, and
 * SaveToStream encodes at kQuality through Compress only when data_ is null. Copies share one
 * const byte vector through data_.
 */
#include "platform/jpeg/jpeg_image.h"

#include <algorithm>

#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "platform/jpeg/jpeg_codec.h"
#include "platform/picture.h"
#include "platform/stream.h"

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::Clear() {
  data_.reset();
  bitmap_.Assign(nullptr);
}

void TJPEGImage::Assign(TPersistent* Source) {
  if (auto* jpeg = dynamic_cast<TJPEGImage*>(Source)) {
    if (jpeg == this) return;
    // Both images then point at the same const bytes; Compress replaces data_ only while it is
    // null, so neither copy alters the other's bytes.
    data_ = jpeg->data_;
    bitmap_.Assign(&jpeg->bitmap_);
    Changed(this);
  } else if (auto* bitmap = dynamic_cast<TBitmap*>(Source)) {
    // Old bytes are dropped so that saving encodes the new picture instead of writing the previous
    // file.
    data_.reset();
    bitmap_.Assign(bitmap);
    Changed(this);
  } else if (!Source) {
    Clear();
    Changed(this);
  } else {
    TGraphic::Assign(Source);
  }
}

void TJPEGImage::AssignTo(TPersistent* Dest) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(Dest)) {
    bitmap->Assign(Bitmap());
  } else {
    TGraphic::AssignTo(Dest);
  }
}

int TJPEGImage::GetWidth() { return bitmap_.Width(); }
int TJPEGImage::GetHeight() { return bitmap_.Height(); }
bool TJPEGImage::GetEmpty() { return bitmap_.Empty(); }

void TJPEGImage::SetWidth(int) { throw EInvalidGraphicOperation("Cannot change the size of a JPEG image"); }
void TJPEGImage::SetHeight(int) { throw EInvalidGraphicOperation("Cannot change the size of a JPEG image"); }

void TJPEGImage::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (!GetEmpty()) ACanvas->StretchDraw(Rect, &bitmap_);
}

void TJPEGImage::LoadFromStream(TStream* Stream) {
  // A position past the end gives a negative count, clamped to 0; Decode then raises "the data is
  // empty".
  const int64_t left = Stream->Size() - Stream->Position();
  auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(std::max<int64_t>(left, 0)));
  if (!bytes->empty()) Stream->ReadBuffer(bytes->data(), static_cast<int64_t>(bytes->size()));
  // Decoding into a local picture means a raised EInvalidGraphic leaves data_ and bitmap_ as they
  // were.
  TBitmap picture;
  jpeg_detail::Decode(bytes->data(), bytes->size(), picture);
  data_ = std::move(bytes);
  bitmap_.Assign(&picture);
  Changed(this);
}

void TJPEGImage::SaveToStream(TStream* Stream) {
  Compress();
  if (data_ && !data_->empty()) Stream->WriteBuffer(data_->data(), static_cast<int64_t>(data_->size()));
}

TBitmap* TJPEGImage::Bitmap() {
  // The conversion is done in place, so Bitmap() can change bitmap_'s pixel format; data_ is
  // untouched.
  if (!bitmap_.Empty() && bitmap_.PixelFormat() != pf24bit) bitmap_.SetPixelFormat(pf24bit);
  return &bitmap_;
}

void TJPEGImage::Compress() {
  // Existing bytes, whether loaded or copied, are kept as they are; an empty picture gives no
  // bytes, so SaveToStream then writes nothing.
  if (data_ || bitmap_.Empty()) return;
  data_ = std::make_shared<const std::vector<uint8_t>>(jpeg_detail::Encode(bitmap_, kQuality));
}

void RegisterJPEGImageFormat() {
  TPicture::RegisterFileFormat("jpg", "JPEG Image File", TGraphicClass::Of<TJPEGImage>());
  TPicture::RegisterFileFormat("jpeg", "JPEG Image File", TGraphicClass::Of<TJPEGImage>());
}

namespace {
// Linking the class registers its file extensions.
const bool registered_at_start = (RegisterJPEGImageFormat(), true);
}  // namespace
