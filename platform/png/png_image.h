// TPNGImage: PNG pictures as a TGraphic, so that TPicture opens and saves
// ".png" files like any other picture. Loaded from a stream it decodes the
// picture into a 24-bit bitmap (see DecodePng); assigned a bitmap, it saves
// it losslessly.
// Thread rule: one thread at a time, like every graphic.
#pragma once

#include <memory>

#include "platform/bitmap.h"
#include "platform/graphic.h"

class TPNGImage : public TGraphic {
 public:
  TPNGImage();
  ~TPNGImage() override;

  std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TPNGImage>(); }

  // From a TPNGImage or a TBitmap: shares its picture. Null empties.
  // Anything else: the platform's rules.
  void Assign(TPersistent* Source) override;
  // To a TBitmap: the picture.
  void AssignTo(TPersistent* Dest) override;

  int GetWidth() override;
  int GetHeight() override;
  // A PNG's size follows its picture: raises EInvalidGraphicOperation.
  void SetWidth(int Value) override;
  void SetHeight(int Value) override;
  bool GetEmpty() override;

  void Draw(TCanvas* ACanvas, const TRect& Rect) override;

  // Reads from the stream's position to its end and decodes; bad data
  // raises EInvalidGraphic "PNG error: ..." and leaves the image as it was.
  void LoadFromStream(TStream* Stream) override;
  // Writes the picture as PNG; nothing for an empty image.
  void SaveToStream(TStream* Stream) override;

  // The picture, owned by the image.
  TBitmap* Bitmap() { return &bitmap_; }

 private:
  TBitmap bitmap_;
};

// Registers ".png" with TPicture. Runs when the program starts; calling it
// again does no harm.
void RegisterPNGImageFormat();
