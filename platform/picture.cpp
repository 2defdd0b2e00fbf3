/*
 * TPicture owns at most one graphic and re-raises its change and progress events as its own.
 * Outside graphics are copied through NewEmpty and Assign, never adopted, and every replacement
 * goes through TakeGraphic, which rewires the events and fires OnChange. A process-wide registry
 * behind one mutex maps extensions and clipboard formats to graphic classes. Lookups search newest
 * first, so a later registration overrides an earlier one, the built-in bitmap entries included.
 */
#include "platform/picture.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "platform/bitmap.h"
#include "platform/clipboard.h"
#include "platform/exceptions.h"

namespace {

struct ClipboardEntry {
  TClipboardFormat format;
  TGraphicClass graphic_class;
};

struct Registry {
  std::mutex lock;
  std::vector<TFileFormat> files;           // newest last
  std::vector<ClipboardEntry> clipboard;    // newest last
};

// The platform's own formats are there from the start.
Registry& TheRegistry() {
  // Allocated and never freed, so the registry outlives static destruction; C++ runs this
  // initializer once even when threads race to it.
  static Registry* registry = [] {
    auto* r = new Registry();
    r->files.push_back({"bmp", "Bitmaps", TGraphicClass::Of<TBitmap>()});
    r->clipboard.push_back({CF_BITMAP, TGraphicClass::Of<TBitmap>()});
    return r;
  }();
  return *registry;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// A dot before the last slash belongs to a directory, so "dir.v2/readme" has no extension; only
// '/' counts as a separator.
std::string ExtensionOf(const std::string& file_name) {
  auto slash = file_name.find_last_of('/');
  auto dot = file_name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return file_name.substr(dot + 1);
}

}  // namespace

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
  if (OnChange) OnChange(this);
}

void TPicture::TakeGraphic(std::unique_ptr<TGraphic> graphic) {
  graphic_ = std::move(graphic);
  if (graphic_) {
    // These handlers capture this; they hold because graphic_ is owned by the picture and
    // destroyed with it.
    graphic_->OnChange = [this](TObject*) { Changed(); };
    graphic_->OnProgress = [this](TObject* Sender, TProgressStage Stage, uint8_t Percent,
                                  bool Redraw, const TRect& R, const std::string& Msg) {
      if (OnProgress) OnProgress(Sender, Stage, Percent, Redraw, R, Msg);
    };
  }
  // Fires for a null graphic too, so clearing notifies.
  Changed();
}

void TPicture::SetGraphic(TGraphic* Value) {
  // Setting the picture's own graphic does nothing; any other graphic is copied, so the caller
  // keeps ownership of Value.
  if (Value == graphic_.get() && Value != nullptr) return;
  if (Value == nullptr) {
    TakeGraphic(nullptr);
    return;
  }
  std::unique_ptr<TGraphic> copy = Value->NewEmpty();
  copy->Assign(Value);
  TakeGraphic(std::move(copy));
}

TBitmap* TPicture::Bitmap() {
  if (auto* bitmap = dynamic_cast<TBitmap*>(graphic_.get())) return bitmap;
  // Any other graphic, or none, is dropped for an empty bitmap, firing OnChange; the picture keeps
  // ownership of the returned pointer.
  TakeGraphic(std::make_unique<TBitmap>());
  return static_cast<TBitmap*>(graphic_.get());
}

void TPicture::Assign(TPersistent* Source) {
  if (Source == nullptr) {
    SetGraphic(nullptr);
  } else if (auto* picture = dynamic_cast<TPicture*>(Source)) {
    if (picture != this) SetGraphic(picture->Graphic());
  } else if (auto* graphic = dynamic_cast<TGraphic*>(Source)) {
    SetGraphic(graphic);
  } else {
    TPersistent::Assign(Source);
  }
}

void TPicture::AssignTo(TPersistent* Dest) {
  if (graphic_ && dynamic_cast<TGraphic*>(Dest) != nullptr) {
    Dest->Assign(graphic_.get());
    return;
  }
  TPersistent::AssignTo(Dest);
}

int TPicture::Width() const { return graphic_ ? graphic_->Width() : 0; }
int TPicture::Height() const { return graphic_ ? graphic_->Height() : 0; }

void TPicture::LoadFromFile(const std::string& FileName) {
  std::string extension = Lower(ExtensionOf(FileName));
  TGraphicClass found;
  {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    for (auto it = registry.files.rbegin(); it != registry.files.rend(); ++it) {
      if (it->Extension == extension) {
        found = it->GraphicClass;
        break;
      }
    }
  }
  // Raises before anything is created, so the current graphic stays.
  if (!found.Create) {
    throw EInvalidGraphic("Unknown picture file extension (." + extension + ")");
  }
  std::unique_ptr<TGraphic> graphic = found.Create();
  // Routed straight to the picture's handler, because TakeGraphic wires its forwarder only after
  // the load.
  graphic->OnProgress = OnProgress;
  graphic->LoadFromFile(FileName);
  // Reached only if LoadFromFile returned; if it throws, the previous graphic stays.
  TakeGraphic(std::move(graphic));
}

void TPicture::SaveToFile(const std::string& FileName) {
  if (graphic_) graphic_->SaveToFile(FileName);
}

void TPicture::LoadFromClipboardFormat(TClipboardFormat AFormat, THandle AData,
                                       HPALETTE APalette) {
  TGraphicClass found;
  {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    for (auto it = registry.clipboard.rbegin(); it != registry.clipboard.rend(); ++it) {
      if (it->format == AFormat) {
        found = it->graphic_class;
        break;
      }
    }
  }
  if (!found.Create) throw EInvalidGraphic(platform_messages::kUnsupportedClipboard);
  std::unique_ptr<TGraphic> graphic = found.Create();
  graphic->LoadFromClipboardFormat(AFormat, AData, APalette);
  TakeGraphic(std::move(graphic));
}

void TPicture::SaveToClipboardFormat(TClipboardFormat& AFormat, THandle& AData,
                                     HPALETTE& APalette) {
  if (graphic_) graphic_->SaveToClipboardFormat(AFormat, AData, APalette);
}

void TPicture::RegisterFileFormat(const std::string& Extension, const std::string& Description,
                                  const TGraphicClass& GraphicClass) {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  std::string extension = Lower(Extension);
  // Stored lowercased without a leading dot, matching what LoadFromFile extracts, so ".PNG" and
  // "png" register the same key.
  if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
  registry.files.push_back({extension, Description, GraphicClass});
}

void TPicture::RegisterClipboardFormat(TClipboardFormat AFormat,
                                       const TGraphicClass& GraphicClass) {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  registry.clipboard.push_back({AFormat, GraphicClass});
}

// Removes every entry of that class, the built-in ones included.
void TPicture::UnregisterGraphicClass(std::type_index GraphicClass) {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  std::erase_if(registry.files,
                [&](const TFileFormat& f) { return f.GraphicClass.Type == GraphicClass; });
  std::erase_if(registry.clipboard,
                [&](const ClipboardEntry& c) { return c.graphic_class.Type == GraphicClass; });
}

std::vector<TFileFormat> TPicture::FileFormats() {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  return registry.files;
}

bool TPicture::SupportsClipboardFormat(TClipboardFormat AFormat) {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  return std::any_of(registry.clipboard.begin(), registry.clipboard.end(),
                     [&](const ClipboardEntry& c) { return c.format == AFormat; });
}

// With "bmp" (Bitmaps) and "png" (Portable images) registered, this gives "All
// (*.bmp;*.png)|*.bmp;*.png|Bitmaps (*.bmp)|*.bmp|Portable images (*.png)|*.png"; entries keep
// registration order, and an extension registered twice appears twice.
std::string TPicture::GraphicFilter() {
  std::vector<TFileFormat> formats = FileFormats();
  std::string all, each;
  for (const auto& f : formats) {
    std::string pattern = "*." + f.Extension;
    if (!all.empty()) all += ";";
    all += pattern;
    each += "|" + f.Description + " (" + pattern + ")|" + pattern;
  }
  return "All (" + all + ")|" + all + each;
}
