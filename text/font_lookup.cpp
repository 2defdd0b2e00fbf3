#include "text/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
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

// The fonts of `family` in order of preference.
std::unique_ptr<FcFontSet, FontSetFree> SortedFonts(const std::string& family) {
  FcConfig* const config = Fonts();
  if (config == nullptr) return nullptr;
  const std::string name = family.empty() ? "sans-serif" : family;
  std::unique_ptr<FcPattern, PatternFree> pattern(FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str())));
  if (!pattern) pattern.reset(FcPatternCreate());
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcFontSet, FontSetFree> fonts(FcFontSort(config, pattern.get(), FcTrue, nullptr, &result));
  if (!fonts || fonts->nfont == 0) return nullptr;
  return fonts;
}

}  // namespace

TFontFile FindFontFile(const std::string& family, const std::string& text) {
  const auto fonts = SortedFonts(family);
  if (!fonts) return {};
  // The first font that covers the whole text wins, else the one covering
  // most of it (the first on a tie).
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

std::vector<TFontRun> FindFontRuns(const std::string& family, const std::string& text) {
  const auto fonts = SortedFonts(family);
  if (!fonts) return {};
  std::vector<TFontRun> runs;
  int current = -1;  // the font of the run being built
  const auto* bytes = reinterpret_cast<const FcChar8*>(text.data());
  size_t at = 0;
  while (at < text.size()) {
    FcChar32 c = 0;
    int used = FcUtf8ToUcs4(bytes + at, &c, int(std::min<size_t>(text.size() - at, 8)));
    int font = current < 0 ? 0 : current;
    if (used <= 0) {
      used = 1;  // a byte that is not UTF-8 stays with the run (the shaper draws it as missing)
    } else if (c > ' ') {
      // The first font in the family's order that has it; blanks stay with the run.
      for (int i = 0; i < fonts->nfont; ++i) {
        FcCharSet* has = nullptr;
        if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, c)) {
          font = i;
          break;
        }
      }
    }
    if (runs.empty() || font != current) {
      runs.push_back({at, 0, FileOf(fonts->fonts[font])});
      current = font;
    }
    runs.back().length += size_t(used);
    at += size_t(used);
  }
  return runs;
}
