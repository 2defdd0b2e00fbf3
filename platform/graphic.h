// TGraphic: the abstract picture every picture class derives from (bitmap,
// icon, metafile, GIF, JPEG). Size, emptiness, palette, drawing into a
// rectangle of a canvas, reading and writing streams, files and clipboard
// data, and the change and progress notifications.
// Thread rule: a graphic is used by one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/gdi.h"
#include "platform/persistent.h"

class TCanvas;
class TStream;

enum TProgressStage { psStarting, psRunning, psEnding };

// Progress of a long operation: Sender, stage, percent done (0..100), whether
// the picture should be redrawn now, the rectangle that changed (often
// empty) and a message such as "Loading...".
using TProgressEvent = std::function<void(TObject* Sender, TProgressStage Stage,
                                          uint8_t PercentDone, bool RedrawNow, const TRect& R,
                                          const std::string& Msg)>;

// Clipboard format identifiers and data handles (see clipboard.h).
using TClipboardFormat = uint16_t;
using THandle = uintptr_t;

class TGraphic : public TPersistent {
 public:
  TGraphic() = default;
  TGraphic(const TGraphic&) = delete;
  TGraphic& operator=(const TGraphic&) = delete;

  // A new, empty graphic of the same class as this one.
  virtual std::unique_ptr<TGraphic> NewEmpty() const = 0;

  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  virtual void SetWidth(int Value) = 0;
  virtual void SetHeight(int Value) = 0;
  virtual bool GetEmpty() = 0;
  // The graphic's palette (owned by the graphic) or null.
  virtual HPALETTE GetPalette() { return nullptr; }
  // Takes the colours of Value; the caller keeps its handle.
  virtual void SetPalette(HPALETTE /*Value*/) {}
  virtual bool GetTransparent() { return transparent_; }
  virtual void SetTransparent(bool Value);

  int Width() { return GetWidth(); }
  int Height() { return GetHeight(); }
  bool Empty() { return GetEmpty(); }

  // Paints the graphic stretched into Rect of ACanvas. Called by the
  // canvas's Draw and StretchDraw.
  virtual void Draw(TCanvas* ACanvas, const TRect& Rect) = 0;

  // Reads the graphic from the stream's position / writes it at the
  // stream's position.
  virtual void LoadFromStream(TStream* Stream) = 0;
  virtual void SaveToStream(TStream* Stream) = 0;
  virtual void LoadFromFile(const std::string& FileName);
  virtual void SaveToFile(const std::string& FileName);

  // Clipboard exchange. The base refuses with EInvalidGraphic
  // "Unsupported clipboard format".
  virtual void LoadFromClipboardFormat(TClipboardFormat AFormat, THandle AData,
                                       HPALETTE APalette);
  virtual void SaveToClipboardFormat(TClipboardFormat& AFormat, THandle& AData,
                                     HPALETTE& APalette);

  // True when both graphics are of the same class and save to the same bytes.
  virtual bool Equals(TGraphic* Graphic);

  bool Modified() const { return modified_; }
  void SetModified(bool Value);
  bool PaletteModified() const { return palette_modified_; }
  void SetPaletteModified(bool Value) { palette_modified_ = Value; }

  TNotifyEvent OnChange;
  TProgressEvent OnProgress;

  // Marks the graphic modified and raises OnChange.
  virtual void Changed(TObject* Sender);
  // Forwards to OnProgress when assigned.
  virtual void Progress(TObject* Sender, TProgressStage Stage, uint8_t PercentDone,
                        bool RedrawNow, const TRect& R, const std::string& Msg);

 private:
  bool modified_ = false;
  bool palette_modified_ = false;
  bool transparent_ = false;
};

// Helper for classes that only need NewEmpty: `class TFoo : public
// GraphicOf<TFoo>`. Optional.
template <class Derived, class Base = TGraphic>
class GraphicOf : public Base {
 public:
  using Base::Base;
  std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<Derived>(); }
};
