// TIcon: a picture read from an .ico file: a colour image plus an AND mask
// (1 = transparent: the background shows through). Of the images a file
// holds, the largest is taken (the deepest colour among equals). Images
// stored as PNG are refused with a clear error. GetIconInfo hands out
// copies of the colour image and the mask as bitmap handles.
// Why it is here: the GIF library's frames import any graphic, an icon with
// its mask as transparency (gif/gif_import.cpp, tested there); no command or
// window of the program opens icons.
// Thread rule: an icon is used by one thread at a time.
#pragma once

#include <memory>

#include "platform/bitmap.h"
#include "platform/gdi.h"
#include "platform/graphic.h"

namespace platform_detail {
struct IconHandle : GdiHandle {};
}  // namespace platform_detail
using HICON = platform_detail::IconHandle*;

struct TIconInfo {
  bool fIcon = true;
  uint32_t xHotspot = 0;
  uint32_t yHotspot = 0;
  HBITMAP hbmMask = nullptr;   // monochrome, 1 = transparent
  HBITMAP hbmColor = nullptr;
};

// Fills Info with new bitmap handles (the caller deletes both); answers
// false for a dead or empty icon handle.
bool GetIconInfo(HICON Icon, TIconInfo* Info);
bool DestroyIcon(HICON Icon);

class TIcon : public TGraphic {
 public:
  TIcon();
  ~TIcon() override;

  std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TIcon>(); }
  void Assign(TPersistent* Source) override;
  // A bitmap destination receives the icon drawn on black at its size.
  void AssignTo(TPersistent* Dest) override;

  int GetWidth() override;
  int GetHeight() override;
  // Icons keep their size: EInvalidGraphicOperation
  // "Cannot change the size of an icon".
  void SetWidth(int Value) override;
  void SetHeight(int Value) override;
  bool GetEmpty() override;

  // Paints the colour image stretched into Rect, leaving the pixels the
  // mask marks.
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;
  // Raises EInvalidGraphic "Icon image is not valid" for damaged data.
  void LoadFromStream(TStream* Stream) override;
  // Writes a one-image .ico file.
  void SaveToStream(TStream* Stream) override;

  // The icon's handle (owned by the icon); null when empty.
  HICON Handle();

  // The pictures themselves (null when empty).
  const TBitmap* ColorBitmap() const { return color_.get(); }
  const TBitmap* MaskBitmap() const { return mask_.get(); }
  // Makes an icon from a colour picture and a mask of the same size.
  void SetImages(const TBitmap& Color, const TBitmap& Mask);

 private:
  void DropHandle();
  std::unique_ptr<TBitmap> color_;
  std::unique_ptr<TBitmap> mask_;
  HICON handle_ = nullptr;
};
