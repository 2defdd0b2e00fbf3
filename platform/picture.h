// TPicture: holds one graphic of any registered class. Assigning a graphic
// copies it; loading a file picks the class by the file's extension from the
// registry of file formats; clipboard formats map to classes the same way.
// The registries are process-wide and locked.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/graphic.h"

class TBitmap;

// A graphic class: its identity and a way to make an empty instance.
struct TGraphicClass {
  std::type_index Type = typeid(void);
  std::function<std::unique_ptr<TGraphic>()> Create;

  template <class T>
  static TGraphicClass Of() {
    return {typeid(T), [] { return std::unique_ptr<TGraphic>(new T()); }};
  }
};

struct TFileFormat {
  std::string Extension;  // lower case, without the dot ("gif")
  std::string Description;
  TGraphicClass GraphicClass;
};

class TPicture : public TPersistent {
 public:
  TPicture();
  ~TPicture() override;
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  // The graphic held (owned), or null.
  TGraphic* Graphic() const { return graphic_.get(); }
  // Holds a copy of Value (a new graphic of its class, assigned from it);
  // null empties the picture.
  void SetGraphic(TGraphic* Value);
  // The graphic as a bitmap; replaces any other graphic by an empty bitmap.
  TBitmap* Bitmap();

  // From a picture: copies its graphic; from a graphic: SetGraphic; null
  // empties.
  void Assign(TPersistent* Source) override;
  void AssignTo(TPersistent* Dest) override;

  int Width() const;
  int Height() const;

  // Raises EInvalidGraphic "Unknown picture file extension (.ext)" when no
  // class is registered for the extension.
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName);
  void LoadFromClipboardFormat(TClipboardFormat AFormat, THandle AData, HPALETTE APalette);
  void SaveToClipboardFormat(TClipboardFormat& AFormat, THandle& AData, HPALETTE& APalette);

  TNotifyEvent OnChange;
  TProgressEvent OnProgress;

  // Registries. Extensions are matched without case; a later registration of
  // the same extension or clipboard format takes precedence.
  static void RegisterFileFormat(const std::string& Extension, const std::string& Description,
                                 const TGraphicClass& GraphicClass);
  static void RegisterClipboardFormat(TClipboardFormat AFormat, const TGraphicClass& GraphicClass);
  // Removes every file and clipboard format of the class.
  static void UnregisterGraphicClass(std::type_index GraphicClass);
  static std::vector<TFileFormat> FileFormats();
  static bool SupportsClipboardFormat(TClipboardFormat AFormat);
  // An open-dialog filter listing every registered format.
  static std::string GraphicFilter();

 private:
  void TakeGraphic(std::unique_ptr<TGraphic> graphic);
  void Changed();
  std::unique_ptr<TGraphic> graphic_;
};
