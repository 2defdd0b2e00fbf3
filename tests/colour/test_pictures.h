// Small pictures and palettes drawn in code for the colour tests.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "colour/palettes.h"
#include "platform/bitmap.h"
#include "platform/palette.h"

using Rgb = std::array<uint8_t, 3>;

inline TPaletteEntry PaletteColor(uint8_t r, uint8_t g, uint8_t b) {
  TPaletteEntry e;
  e.peRed = r;
  e.peGreen = g;
  e.peBlue = b;
  return e;
}

// Owns a palette handle for the length of a test.
struct OwnedPalette {
  HPALETTE handle = nullptr;
  explicit OwnedPalette(HPALETTE h) : handle(h) {}
  explicit OwnedPalette(const std::vector<Rgb>& colors) {
    std::vector<TPaletteEntry> entries;
    for (const Rgb& c : colors) entries.push_back(PaletteColor(c[0], c[1], c[2]));
    handle = CreatePaletteFromEntries(entries);
  }
  ~OwnedPalette() {
    if (handle) DeleteObject(handle);
  }
  OwnedPalette(const OwnedPalette&) = delete;
  OwnedPalette& operator=(const OwnedPalette&) = delete;
  std::vector<TPaletteEntry> Entries() const { return PaletteEntries(handle); }
  TPaletteColours Colours() const { return ColoursOf(handle); }
};

// A 24-bit bitmap whose pixel (x, y) is colors[y * width + x].
inline std::unique_ptr<TBitmap> Picture24(int width, int height, const std::vector<Rgb>& colors) {
  auto bitmap = std::make_unique<TBitmap>(width, height, pf24bit);
  for (int y = 0; y < height; ++y) {
    auto* row = static_cast<uint8_t*>(bitmap->ScanLine(y));
    for (int x = 0; x < width; ++x) {
      const Rgb& c = colors[size_t(y) * width + x];
      row[3 * x] = c[2];
      row[3 * x + 1] = c[1];
      row[3 * x + 2] = c[0];
    }
  }
  return bitmap;
}

// Deterministic pseudo-random bytes (a tiny linear congruential generator),
// so fixtures are the same on every run.
struct TestRandom {
  uint32_t state;
  explicit TestRandom(uint32_t seed) : state(seed) {}
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  uint8_t Byte() { return uint8_t(Next()); }
};

// A picture with smooth gradients, a hard edge and some texture: what
// dithering is for.
inline std::vector<Rgb> NaturalColors(int width, int height, uint32_t seed = 1) {
  TestRandom random(seed);
  std::vector<Rgb> colors;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int noise = int(random.Next() % 17) - 8;
      auto channel = [&](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
      if (x < width / 2)
        colors.push_back({channel(x * 255 / width + noise), channel(y * 255 / height),
                          channel(128 + noise)});
      else
        colors.push_back({channel(220 - y * 3 + noise), channel(40 + noise), channel(x * 2)});
    }
  return colors;
}

// Text on a flat background of `background`: diagonal strokes two pixels
// wide in dark grey, each with an anti-aliased edge.
inline std::vector<Rgb> TextOn(int width, int height, Rgb background) {
  std::vector<Rgb> colors;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int stroke = (x + 2 * y) % 16;
      colors.push_back(stroke < 2 ? Rgb{20, 20, 30} : stroke == 2 ? Rgb{110, 110, 120} : background);
    }
  return colors;
}

// What a screen shows beside a video: the left half natural (NaturalColors),
// the right half text (TextOn).
inline std::vector<Rgb> ScreenBesideVideo(int width, int height, Rgb background, uint32_t seed = 1) {
  std::vector<Rgb> colors = NaturalColors(width, height, seed);
  const std::vector<Rgb> text = TextOn(width, height, background);
  for (int y = 0; y < height; ++y)
    for (int x = width / 2; x < width; ++x) colors[size_t(y) * width + x] = text[size_t(y) * width + x];
  return colors;
}

// The colour index of pixel (x, y) of an 8-bit bitmap.
inline uint8_t IndexAt(TBitmap& bitmap, int x, int y) {
  return static_cast<const uint8_t*>(bitmap.ScanLine(y))[x];
}
