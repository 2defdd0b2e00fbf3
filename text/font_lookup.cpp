#include "text/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace {

struct PatternFree {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetFree {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct CharSetFree {
  void operator()(FcCharSet* c) const { FcCharSetDestroy(c); }
};
struct ConfigFree {
  void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};

// The fonts and rules of the system, read once and ours to free at exit (the
// library's shared default configuration is never freed, which sanitizers
// report as a leak).
FcConfig* Fonts() {
  static const std::unique_ptr<FcConfig, ConfigFree> config(FcInitLoadConfigAndFonts());
  return config.get();
}

// The characters of `text`; bytes that are not UTF-8 end the walk.
std::unique_ptr<FcCharSet, CharSetFree> CharactersOf(const std::string& text) {
  std::unique_ptr<FcCharSet, CharSetFree> set(FcCharSetCreate());
  const auto* bytes = reinterpret_cast<const FcChar8*>(text.data());
  int left = static_cast<int>(text.size());
  while (left > 0) {
    FcChar32 c = 0;
    const int used = FcUtf8ToUcs4(bytes, &c, left);
    if (used <= 0) break;
    if (c > ' ') FcCharSetAddChar(set.get(), c);
    bytes += used;
    left -= used;
  }
  return set;
}

TFontFile FileOf(FcPattern* font) {
  TFontFile file;
  FcChar8* path = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch || path == nullptr) return file;
  file.path = reinterpret_cast<const char*>(path);
  int index = 0;
  if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) file.index = index;
  return file;
}

}  // namespace

TFontFile FindFontFile(const std::string& family, const std::string& text) {
  FcConfig* const config = Fonts();
  if (config == nullptr) return {};
  const std::string name = family.empty() ? "sans-serif" : family;
  std::unique_ptr<FcPattern, PatternFree> pattern(FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str())));
  if (!pattern) pattern.reset(FcPatternCreate());
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());

  // Fonts in the order of the family's preference; the first that covers the
  // whole text wins, else the one covering most of it (the first on a tie).
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcFontSet, FontSetFree> fonts(FcFontSort(config, pattern.get(), FcTrue, nullptr, &result));
  if (!fonts || fonts->nfont == 0) return {};
  const auto wanted = CharactersOf(text);
  const FcChar32 total = FcCharSetCount(wanted.get());
  FcPattern* best = fonts->fonts[0];
  FcChar32 best_covered = 0;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcCharSet* has = nullptr;
    if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch) continue;
    const FcChar32 covered = FcCharSetIntersectCount(wanted.get(), has);
    if (i == 0 || covered > best_covered) {
      best = fonts->fonts[i];
      best_covered = covered;
    }
    if (covered == total) break;
  }
  return FileOf(best);
}
