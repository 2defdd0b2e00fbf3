// The text masks drawn lately, shared: every frame of a build draws the same
// caption, on several worker threads, and each line is drawn by FreeType once.
#pragma once

#include <memory>

#include "text/text_mask.h"

// The mask of `style`, drawn on first use and kept with the few drawn last.
// Thread-safe: one lock covers the cache and the drawing (FreeType and
// fontconfig run on one thread at a time). The mask never changes.
std::shared_ptr<const TTextMask> SharedTextMask(const TTextStyle& style);
