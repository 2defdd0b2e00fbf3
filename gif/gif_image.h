// GIF image library: the animated image TGIFImage, a platform graphic made of frames
// (TGIFSubImage), a header with the logical screen and global colour table, extensions,
// registries and the encoders that write it.
//
// An image owns its header, frame list and caches. The model is not thread-safe: every call
// comes from the thread that owns the image. The one shared structure is RunningPainters, a
// locked list that painter threads touch.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gif/gif_header.h"
#include "gif/gif_list.h"
#include "gif/gif_sub_image.h"
#include "gif/gif_types.h"
#include "platform/graphic.h"
#include "platform/list.h"

class TBitmap;
class TGIFPainter;

// Receives warnings: the reporting object, the severity (always 1) and the message.
using TGIFWarning = std::function<void(TObject* sender, int severity, const std::string& message)>;

class TGIFImage : public TGraphic {
 public:
  TGIFImage();
  ~TGIFImage() override;

  std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TGIFImage>(); }

  // From another image: a full copy (frames, header, painting settings and events);
  // QuantizeBits, CompressionMethod and SpeedPercent stay this image's. From none: empty.
  // Anything else becomes the single frame of this image.
  void Assign(TPersistent* source) override;
  // A bitmap receives the screen bitmap; others raise the conversion error.
  void AssignTo(TPersistent* dest) override;

  int GetWidth() override { return ScreenHeader->ScreenDescriptor.LogicalWidth; }
  int GetHeight() override { return ScreenHeader->ScreenDescriptor.LogicalHeight; }
  // "Image width too small for contained frames" below a frame's right edge.
  void SetWidth(int value) override;
  // "Image height too small for contained frames" below a frame's bottom edge.
  void SetHeight(int value) override;
  bool GetEmpty() override { return Frames->ItemCount() == 0; }
  HPALETTE GetPalette() override;
  // Takes ownership of palette.
  void SetPalette(HPALETTE palette) override;
  bool Equals(TGraphic* graphic) override { return graphic == this; }

  void Draw(TCanvas* canvas, const TRect& rect) override;
  void LoadFromStream(TStream* stream) override;
  // Writes the whole image at the stream's position, with "Saving..." progress. An image
  // without frames raises "Unsupported GIF version" and writes nothing.
  void SaveToStream(TStream* stream) override;
  void LoadFromClipboardFormat(TClipboardFormat format, THandle data,
                               HPALETTE palette) override;
  void SaveToClipboardFormat(TClipboardFormat& format, THandle& data,
                             HPALETTE& palette) override;
  // Streaming into a form file: optimises first when OptimizeOnStreaming is on.
  void WriteData(TStream* stream);

  // Calls WarningHandler when it is assigned.
  virtual void ReportWarning(TObject* sender, int severity, const std::string& message);

  // Stops painters, frees all frames, empties the global table, zeroes the screen size.
  void ResetToEmpty();
  // Appends a frame: a TGIFSubImage itself (ownership passes), or a new frame made from a
  // graphic. Anything else raises "Object type not supported for operation".
  int AddFrame(TPersistent* source);

  // Largest version any frame needs; fvUnknown without frames.
  TGIFFormatVersion RequiredVersion();
  int MaxDepthBits();
  // MaxDepthBits as the frames being written see it: worked out once per
  // save, as every frame without a local table asks for it.
  int DepthBitsForFrames();
  int MaxColorResolution();
  TColor ScreenBackgroundColor();
  bool UsesDitherPalette() const;
  TGIFColorMap* GlobalColorMap() const { return ScreenHeader->GlobalColorMap.get(); }

  // Screen bitmap cache (the image at logical-screen size).
  TBitmap* ScreenBitmap();
  // The screen bitmap, made empty at logical-screen size when there is none (nothing drawn).
  TBitmap* NewScreenBitmap();
  void FreeScreenBitmap();
  // Draws the screen bitmap into rect of canvas (tiled at its own size with paintTiled).
  void PaintBuffer(TCanvas* canvas, const TRect& rect);
  // Painters.
  // Cancels every painter of this image and returns once each threaded one has
  // ended and released itself (the GUI thread's queue keeps running meanwhile);
  // then frees the screen bitmap.
  void StopAllPainters();
  // Starts a painter on rect of canvas with options; ownerVar (may be null)
  // holds the painter while it runs. A threaded painter is answered still
  // suspended (the caller launches it); a synchronous one runs to its end here
  // and none is answered, as for an image without frames or an empty rect.
  TGIFPainter* StartPainter(TGIFPainter** ownerVar, TCanvas* canvas, const TRect& rect,
                            TPaintOptions options);
  // Stops the painter started by Draw, waiting as StopAllPainters does; then
  // frees the screen bitmap.
  void StopPainting();
  // The animated branch of Draw: keeps or restarts OwnPainter for canvas and
  // rect and, unless painting directly, shows its first frame from the screen
  // bitmap before returning.
  void DrawAnimated(TCanvas* canvas, const TRect& rect);
  // Clears the image reference of painters that outlive it (destruction).
  void ForgetPainters();

  bool DrawBusy = false;
  bool InPaletteQuery = false;
  std::unique_ptr<TGIFImageList> Frames;  // owned
  std::unique_ptr<TGIFHeader> ScreenHeader;  // owned
  HPALETTE ScreenPalette = nullptr;          // owned, may be none
  TThreadList RunningPainters;               // the painters are not owned
  TPaintOptions PaintOptions;
  TReductionMethod ReductionMethod;
  int QuantizeBits;
  TDitherMethod DitherMethod;
  TCompressionMethod CompressionMethod;
  // Lossy LZW level for writing (0: exact); like CompressionMethod it stays this image's.
  int LossyLevel = 0;
  TGIFWarning WarningHandler;
  // Loading: false decodes each frame's image data through a small buffer
  // and keeps no pixels: the same checks and warnings as a full load, at no
  // memory for the pixels (a description of the file needs none).
  bool LoadPixels = true;
  // Loading: called with each frame once it is read and appended. The
  // handler may release the frame's pixels (ReleasePixels); what it releases
  // goes back to the load's memory budget, so a reader that handles frames
  // one at a time holds one at a time.
  std::function<void(TGIFSubImage*)> OnFrameLoaded;
  std::unique_ptr<TBitmap> ScreenBitmapCache;  // owned, built by ScreenBitmap
  TGIFPainter* OwnPainter = nullptr;           // the painter started by Draw
  TGIFPainterPriority PainterPriority;
  int SpeedPercent;
  TColor BackdropColor = clNone;
  TNotifyEvent OnBeginAnimation;
  TNotifyEvent OnBeforeFrame;
  TNotifyEvent OnAfterFrame;
  TNotifyEvent OnNextLoop;
  TNotifyEvent OnEndAnimation;

 private:
  void AssignImage(TGIFImage* source);

  int SavingDepthBits = -1;  // MaxDepthBits while SaveToStream runs, else -1

  // Expires when the image is destroyed: an event handler run inside Draw
  // may destroy the image, and Draw must not touch it afterwards.
  std::shared_ptr<char> Lifetime = std::make_shared<char>();
};

// Unit start-up and shutdown: registration of the "GIF" picture format and the "GIF Image"
// clipboard format, and the display depth check. Repeated calls do nothing.
void InitializeGIFUnit();
void FinalizeGIFUnit();
// The clipboard format registered for GIF images (0 before start-up).
TClipboardFormat GIFClipboardFormat();
