// TJPEGImage: the JPEG picture class, a TGraphic on libjpeg(-turbo).
// Assigned a bitmap, it saves it as colour baseline JPEG at the compression
// quality (90 unless changed); loaded from a stream, it decodes the picture
// at full scale into a 24-bit bitmap, and saves the bytes it read unchanged.
// Registered with TPicture for ".jpg" and ".jpeg".
// Thread rule: one thread at a time, like every graphic.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/bitmap.h"
#include "platform/graphic.h"

class TJPEGImage : public TGraphic {
 public:
  // The quality pictures are encoded at (1..100).
  static constexpr int kQuality = 90;

  TJPEGImage();
  ~TJPEGImage() override;

  std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TJPEGImage>(); }

  // From a TJPEGImage: copies it. From a TBitmap: takes its picture, to be
  // encoded when saved. Null empties. Anything else: the platform's rules.
  void Assign(TPersistent* Source) override;
  // To a TBitmap: the decoded picture, 24 bits a pixel.
  void AssignTo(TPersistent* Dest) override;

  int GetWidth() override;
  int GetHeight() override;
  // A JPEG's size follows its picture: raises EInvalidGraphicOperation.
  void SetWidth(int Value) override;
  void SetHeight(int Value) override;
  bool GetEmpty() override;

  void Draw(TCanvas* ACanvas, const TRect& Rect) override;

  // Reads from the stream's position to its end and decodes. Damaged or
  // truncated data raises EInvalidGraphic "JPEG error: ..." and leaves the
  // image as it was.
  void LoadFromStream(TStream* Stream) override;
  // Writes the JPEG bytes; nothing for an empty image.
  void SaveToStream(TStream* Stream) override;

  // The picture (24 bits a pixel once decoded), owned by the image.
  TBitmap* Bitmap();
  // Encodes the picture now, if it has not been.
  void Compress();

 private:
  void Clear();

  std::shared_ptr<const std::vector<uint8_t>> data_;  // encoded bytes, shared by copies
  TBitmap bitmap_;
};

// Registers ".jpg" and ".jpeg" with TPicture. Runs when the program starts;
// calling it again does no harm.
void RegisterJPEGImageFormat();
