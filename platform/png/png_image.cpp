/*
 * Wraps PNG pictures as a TGraphic whose whole state is one TBitmap. LoadFromStream reads the rest
 * of the stream and decodes it through DecodePng into a local bitmap, then takes that bitmap.
 * SaveToStream encodes the bitmap through EncodePng, Draw stretches it onto a canvas, and Assign
 * moves pictures between PNG images and bitmaps, raising Changed each time. A static initialiser
 * registers the ".png" extension with TPicture when the program starts.
 */
#include "platform/png/png_image.h"

#include <algorithm>
#include <vector>

#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "platform/picture.h"
#include "platform/png/png_codec.h"
#include "platform/stream.h"

TPNGImage::TPNGImage() = default;
TPNGImage::~TPNGImage() = default;

void TPNGImage::Assign(TPersistent* Source) {
  if (auto* png = dynamic_cast<TPNGImage*>(Source)) {
    // Self-assignment skips both the copy and the change notification.
    if (png == this) return;
    bitmap_.Assign(&png->bitmap_);
    Changed(this);
  } else if (auto* bitmap = dynamic_cast<TBitmap*>(Source)) {
    bitmap_.Assign(bitmap);
    Changed(this);
  } else if (!Source) {
    bitmap_.Assign(nullptr);
    Changed(this);
  } else {
    // Any other source goes to the base class's rules.
    TGraphic::Assign(Source);
  }
}

void TPNGImage::AssignTo(TPersistent* Dest) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(Dest)) {
    bitmap->Assign(&bitmap_);
  } else {
    TGraphic::AssignTo(Dest);
  }
}

int TPNGImage::GetWidth() { return bitmap_.Width(); }
int TPNGImage::GetHeight() { return bitmap_.Height(); }
bool TPNGImage::GetEmpty() { return bitmap_.Empty(); }

void TPNGImage::SetWidth(int) { throw EInvalidGraphicOperation("Cannot change the size of a PNG image"); }
void TPNGImage::SetHeight(int) { throw EInvalidGraphicOperation("Cannot change the size of a PNG image"); }

void TPNGImage::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (!GetEmpty()) ACanvas->StretchDraw(Rect, &bitmap_);
}

void TPNGImage::LoadFromStream(TStream* Stream) {
  // Clamped at zero, so a position past the end reads nothing; that then fails as empty data.
  const int64_t left = std::max<int64_t>(Stream->Size() - Stream->Position(), 0);
  std::vector<uint8_t> bytes(static_cast<size_t>(left));
  if (!bytes.empty()) Stream->ReadBuffer(bytes.data(), left);
  TBitmap picture;
  // Decoding into a local bitmap means a throw here leaves bitmap_ and its listeners untouched.
  DecodePng(bytes.data(), bytes.size(), picture);
  bitmap_.Assign(&picture);
  Changed(this);
}

void TPNGImage::SaveToStream(TStream* Stream) {
  // An empty image writes zero bytes, which LoadFromStream would later refuse as empty data.
  if (GetEmpty()) return;
  const std::vector<uint8_t> bytes = EncodePng(bitmap_);
  Stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void RegisterPNGImageFormat() {
  // A later registration of "png" would take precedence over this one.
  TPicture::RegisterFileFormat("png", "Portable Network Graphics", TGraphicClass::Of<TPNGImage>());
}

namespace {
// Linking the class registers its file extension.
const bool registered_at_start = (RegisterPNGImageFormat(), true);
}  // namespace
