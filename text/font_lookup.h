// Finding a font file through fontconfig: the family the user named (or the
// nearest the system has), preferring a face that holds every character of the
// text, so that accents, Cyrillic or CJK draw from a font that has them.
#pragma once

#include <string>

struct TFontFile {
  std::string path;  // empty when fontconfig knows no font at all
  int index = 0;     // the face within a collection file
};

// The font for `family` (a fontconfig family or alias, "sans-serif" when
// empty) that covers the most characters of `text` (UTF-8). Thread-safe only
// under the caller's lock: fontconfig's configuration is shared.
TFontFile FindFontFile(const std::string& family, const std::string& text);
