// Finding a font file through fontconfig: the family the user named (or the
// nearest the system has), preferring a face that holds every character of the
// text, so that accents, Cyrillic or CJK draw from a font that has them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct TFontFile {
  std::string path;  // empty when fontconfig knows no font at all
  int index = 0;     // the face within a collection file
};

// The font for `family` (a fontconfig family or alias, "sans-serif" when
// empty) that covers the most characters of `text` (UTF-8). Thread-safe only
// under the caller's lock, as FindFontRuns.
TFontFile FindFontFile(const std::string& family, const std::string& text);

// A stretch of the text drawn in one font: bytes [start, start + length).
struct TFontRun {
  size_t start = 0;
  size_t length = 0;
  TFontFile font;
};

// `text` cut into runs, each character in the first font of the family's
// preference order that has it (the family's own where it can), so that a
// Latin caption with a few ideographs draws both. Blanks and characters no
// font has stay with the run before them. Empty when fontconfig knows no font. Thread-safe
// only under the caller's lock: fontconfig's configuration is shared.
std::vector<TFontRun> FindFontRuns(const std::string& family, const std::string& text);
