/*
 * TGIFImage owns the frame list and the header and keeps them consistent. Frames added from other
 * images or graphics join the list, and the logical screen may not shrink below any frame.
 * Version, depth and resolution are the maximum over the frames' tables. Whenever frames, size or
 * palette change, the cached screen bitmap is dropped and a running painter is cancelled. Copying
 * and saving report progress through OnProgress.
 */
#include "gif/gif_image.h"

#include <algorithm>

#include "colour/palettes.h"
#include "gif/gif_extensions.h"
#include "gif/gif_messages.h"
#include "gif/gif_painter.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/gif_exception.h"
#include "platform/palette.h"

TGIFImage::TGIFImage()
    : Frames(std::make_unique<TGIFImageList>(this)),
      ScreenHeader(std::make_unique<TGIFHeader>(this)),
      PaintOptions(GIFDefaultPaintOptions),
      ReductionMethod(GIFDefaultReductionMethod),
      QuantizeBits(GIFDefaultQuantizeBits),
      DitherMethod(GIFDefaultDitherMethod),
      CompressionMethod(GIFDefaultCompressionMethod),
      PainterPriority(GIFDefaultPainterPriority),
      SpeedPercent(GIFDefaultAnimationSpeed) {
  InitializeGIFUnit();
  ResetToEmpty();
}

TGIFImage::~TGIFImage() {
  // Painters stop and are forgotten before the frames they draw are freed; the palette handle,
  // owned by the image, goes last.
  StopAllPainters();
  ForgetPainters();
  ResetToEmpty();
  Frames.reset();
  ScreenHeader.reset();
  if (ScreenPalette != nullptr) DeleteObject(ScreenPalette);
  ScreenPalette = nullptr;
}

void TGIFImage::ResetToEmpty() {
  StopAllPainters();
  FreeScreenBitmap();
  Frames->FreeAll();
  ScreenHeader->GlobalColorMap->EmptyMap();
  ScreenHeader->ScreenDescriptor.LogicalWidth = 0;
  ScreenHeader->ScreenDescriptor.LogicalHeight = 0;
  // The flags are recomputed for the emptied table.
  ScreenHeader->UpdateScreenFlags();
  // Deletes the palette handle the image owns.
  SetPalette(nullptr);
}

int TGIFImage::AddFrame(TPersistent* source) {
  TGIFSubImage* frame = dynamic_cast<TGIFSubImage*>(source);
  if (frame != nullptr) {
    // A frame whose image is already this one is appended as it is. A frame from another image is
    // detached from that image's list, and its image is set on the frame, its extension list and
    // every extension.
    if (frame->OwnerImage != this) {
      // A frame of another image moves here whole, so freeing it later reaches this list.
      if (frame->OwnerImage != nullptr) frame->OwnerImage->Frames->Detach(frame);
      frame->OwnerImage = this;
      frame->ExtensionBlocks->OwnerImage = this;
      for (int i = 0; i < frame->ExtensionBlocks->ItemCount(); ++i)
        frame->ExtensionBlocks->ItemAt(i)->OwnerImage = this;
    }
  } else if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
    // Other graphics are converted into a new frame, which is freed if the conversion throws.
    frame = new TGIFSubImage(this);
    try {
      frame->Assign(graphic);
    } catch (...) {
      delete frame;
      throw;
    }
  } else {
    throw GIFException(kMsgObjectNotSupported);
  }
  const int index = Frames->Append(frame);
  FreeScreenBitmap();
  Changed(this);
  return index;
}

void TGIFImage::SetWidth(int value) {
  // The descriptor holds 16 bits, and every frame must fit: a frame at left 10 with width 100
  // needs a width of at least 110.
  if (value < 0 || value > 65535) throw GIFException(kMsgDimensionsAboveLimit);
  for (int i = 0; i < Frames->ItemCount(); ++i) {
    const TGIFSubImage* f = Frames->Frame(i);
    if (value < f->ImageLeft() + f->ImageWidth()) throw GIFException(kMsgImageWidthTooSmall);
  }
  // An unchanged width neither drops the bitmap nor signals a change.
  if (value == GetWidth()) return;
  ScreenHeader->ScreenDescriptor.LogicalWidth = static_cast<uint16_t>(value);
  FreeScreenBitmap();
  Changed(this);
}

void TGIFImage::SetHeight(int value) {
  if (value < 0 || value > 65535) throw GIFException(kMsgDimensionsAboveLimit);
  for (int i = 0; i < Frames->ItemCount(); ++i) {
    const TGIFSubImage* f = Frames->Frame(i);
    if (value < f->ImageTop() + f->ImageHeight()) throw GIFException(kMsgImageHeightTooSmall);
  }
  if (value == GetHeight()) return;
  ScreenHeader->ScreenDescriptor.LogicalHeight = static_cast<uint16_t>(value);
  FreeScreenBitmap();
  Changed(this);
}

TGIFFormatVersion TGIFImage::RequiredVersion() {
  TGIFFormatVersion version = fvUnknown;
  // With no frames this stays fvUnknown, which the header's WriteTo rejects.
  for (int i = 0; i < Frames->ItemCount() && version != fv89a; ++i)
    version = std::max(version, Frames->Frame(i)->RequiredVersion());
  return version;
}

int TGIFImage::MaxDepthBits() {
  int bits = GlobalColorMap()->DepthBits();
  for (int i = 0; i < Frames->ItemCount(); ++i)
    bits = std::max(bits, Frames->Frame(i)->LocalColorMap->DepthBits());
  return bits;
}

int TGIFImage::DepthBitsForFrames() {
  // SavingDepthBits is set only while SaveToStream runs and is -1 otherwise.
  return SavingDepthBits >= 0 ? SavingDepthBits : MaxDepthBits();
}

int TGIFImage::MaxColorResolution() {
  int resolution = GlobalColorMap()->DepthBits() - 1;
  for (int i = 0; i < Frames->ItemCount(); ++i)
    resolution = std::max(resolution, Frames->Frame(i)->LocalColorMap->DepthBits() - 1);
  return resolution;
}

TColor TGIFImage::ScreenBackgroundColor() {
  return GlobalColorMap()->ColorAt(ScreenHeader->ScreenDescriptor.BackgroundIndex);
}

bool TGIFImage::UsesDitherPalette() const {
  // The dither palette is used when dithering is on and either dithering on the palette is off or
  // the display is low-colour.
  return HasPaintOption(PaintOptions, paintDithered) &&
         (!HasPaintOption(PaintOptions, paintDitherOnPalette) || LowColorDisplay);
}


HPALETTE TGIFImage::GetPalette() {
  // A nested call throws instead of recursing; ClearFlag resets the guard on every return or
  // throw.
  if (InPaletteQuery) throw GIFException(kMsgNoColorTable);
  InPaletteQuery = true;
  struct ClearFlag {
    bool& Flag;
    ~ClearFlag() { Flag = false; }
  } clear{InPaletteQuery};

  // Lookup order: the cached bitmap's palette, the stored palette, the web palette when dithering,
  // the global table's palette, and last the first frame's palette. The first frame's palette is
  // stored on that frame rather than on the image.
  if (ScreenBitmapCache && ScreenBitmapCache->GetPalette() != nullptr)
    return ScreenBitmapCache->GetPalette();
  if (ScreenPalette != nullptr) return ScreenPalette;
  if (UsesDitherPalette()) {
    ScreenPalette = MakeWebPalette();
    return ScreenPalette;
  }
  if (GlobalColorMap()->EntryCount > 0) {
    ScreenPalette = GlobalColorMap()->CreatePaletteHandle();
    return ScreenPalette;
  }
  if (Frames->ItemCount() == 0) return nullptr;
  TGIFSubImage* first = Frames->Frame(0);
  if (first->FramePalette() == nullptr)
    first->SetFramePalette(first->ActiveColorMap()->CreatePaletteHandle());
  return first->FramePalette();
}

void TGIFImage::SetPalette(HPALETTE palette) {
  // The image owns the handle, so a new one replaces the old and deletes it. The cached bitmap is
  // dropped only when its palette differs.
  if (palette == ScreenPalette) return;
  if (ScreenPalette != nullptr) DeleteObject(ScreenPalette);
  ScreenPalette = palette;
  if (ScreenBitmapCache && ScreenBitmapCache->GetPalette() != palette) {
    FreeScreenBitmap();
    SetPaletteModified(true);
    Changed(this);
  }
}

void TGIFImage::ReportWarning(TObject* sender, int severity, const std::string& message) {
  if (WarningHandler) WarningHandler(sender, severity, message);
}

void TGIFImage::Assign(TPersistent* source) {
  if (source == this) return;
  if (source == nullptr) {
    ResetToEmpty();
    return;
  }
  if (auto* image = dynamic_cast<TGIFImage*>(source)) {
    AssignImage(image);
    return;
  }
  ResetToEmpty();
  auto* frame = new TGIFSubImage(this);
  try {
    frame->Assign(source);
  } catch (const EConvertError&) {
    delete frame;
    TGraphic::Assign(source);
    return;
  } catch (...) {
    delete frame;
    throw;
  }
  AddFrame(frame);
}

void TGIFImage::AssignImage(TGIFImage* source) {
  ResetToEmpty();
  // The source's handlers are taken first so the copy reports through them, and both are cleared
  // again on success and on failure.
  OnProgress = source->OnProgress;
  WarningHandler = source->WarningHandler;
  const TRect none{};
  Progress(this, psStarting, 0, false, none, kMsgCopying);
  bool ok = false;
  try {
    ScreenHeader->Assign(source->ScreenHeader.get());
    PainterPriority = source->PainterPriority;
    BackdropColor = source->BackdropColor;
    PaintOptions = source->PaintOptions;
    ReductionMethod = source->ReductionMethod;
    DitherMethod = source->DitherMethod;
    WarningHandler = source->WarningHandler;
    OnBeginAnimation = source->OnBeginAnimation;
    OnBeforeFrame = source->OnBeforeFrame;
    OnEndAnimation = source->OnEndAnimation;
    OnAfterFrame = source->OnAfterFrame;
    OnNextLoop = source->OnNextLoop;
    const int count = source->Frames->ItemCount();
    for (int i = 0; i < count; ++i) {
      auto* frame = new TGIFSubImage(this);
      try {
        frame->Assign(source->Frames->Frame(i));
      } catch (...) {
        delete frame;
        throw;
      }
      AddFrame(frame);
      // Percent done after each frame: with 3 frames it reports 33, 66 and 100.
      Progress(this, psRunning, static_cast<uint8_t>((i + 1) * 100 / count), false, none,
               kMsgCopying);
    }
    ok = true;
  } catch (...) {
    try {
      // Errors from the progress handler are swallowed so the original exception propagates.
      Progress(this, psEnding, 0, false, none, kMsgCopying);
    } catch (...) {
    }
    WarningHandler = nullptr;
    OnProgress = nullptr;
    throw;
  }
  Progress(this, psEnding, ok ? 100 : 0, false, none, kMsgCopying);
  WarningHandler = nullptr;
  OnProgress = nullptr;
}

void TGIFImage::AssignTo(TPersistent* dest) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
    bitmap->Assign(ScreenBitmap());
    return;
  }
  TGraphic::AssignTo(dest);
}

void TGIFImage::SaveToStream(TStream* stream) {
  const TRect none{};
  Progress(this, psStarting, 0, false, none, kMsgSaving);
  struct SavingDepth {
    int& Bits;
    ~SavingDepth() { Bits = -1; }
  } savingDepth{SavingDepthBits};
  // Fixes the depth for all frames during the save; SavingDepth's destructor restores -1 on every
  // exit.
  SavingDepthBits = MaxDepthBits();
  try {
    ScreenHeader->WriteTo(stream);
    const int count = Frames->ItemCount();
    for (int i = 0; i < count; ++i) {
      Frames->Frame(i)->WriteTo(stream);
      Progress(Frames.get(), psRunning, static_cast<uint8_t>((i + 1) * 100 / count), false,
               none, kMsgSaving);
    }
    TGIFTrailer trailer(this);
    trailer.WriteTo(stream);
  } catch (...) {
    try {
      Progress(this, psEnding, 0, true, none, kMsgSaving);
    } catch (...) {
    }
    throw;
  }
  Progress(this, psEnding, 100, true, none, kMsgSaving);
}

void TGIFImage::WriteData(TStream* stream) { SaveToStream(stream); }

void TGIFImage::FreeScreenBitmap() {
  // A running painter draws on the screen bitmap: it stops before its next paint step.
  if (OwnPainter != nullptr) OwnPainter->Cancel();
  ScreenBitmapCache.reset();
}
