/*
 * Builds repeatable test pictures of 8-bit palette indices. "flat" fills every pixel with one
 * index, and "noise" draws each index from a Mersenne Twister with a fixed seed. Any other kind
 * renders a synthetic scene in float colour and dithers it row by row: Scene fills the row below,
 * Nearest picks an 8 x 8 x 4 palette index, and the rounding error is spread onto neighbours
 * before the two rows swap. Because the seed is fixed, the same arguments always give the same
 * pixels.
 */
#include "bench/gif/bench_pictures.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

struct Rgb {
  float r, g, b;
};

// A scene of smooth gradients, a few hard-edged shapes and some fine texture.
Rgb Scene(int x, int y, int width, int height, std::mt19937& rng) {
  // u and v run from 0 up to just under 1 across the picture, so the shapes below scale with any
  // size.
  const float u = float(x) / float(width), v = float(y) / float(height);
  Rgb c{255 * u, 255 * v, 255 * (1 - u) * (0.5f + 0.5f * v)};
  const float dx = u - 0.35f, dy = v - 0.45f;
  // 0.04 is the square of 0.2, so the disc has radius 0.2 around (0.35, 0.45). It does not overlap
  // the box or the ground.
  if (dx * dx + dy * dy < 0.04f) c = {230, 200 - 120 * v, 40};  // disc
  if (u > 0.6f && u < 0.9f && v > 0.15f && v < 0.5f) c = {30, 90 + 100 * u, 160};  // box
  if (v > 0.75f) {                                                             // textured ground
    const float t = 20 * std::sin(float(x) * 0.21f) * std::cos(float(y) * 0.17f);
    c = {90 + t, 120 + t, 60 + t / 2};
  }
  // rng() % 9 - 4 adds grain from -4 to +4, so colours may leave 0..255. Nearest clamps them.
  const float grain = float(int(rng() % 9) - 4);
  return {c.r + grain, c.g + grain, c.b + grain};
}

uint8_t Nearest(const Rgb& c, Rgb& chosen) {
  auto level = [](float value, int levels) {
    // Maps 0..255 onto 0..levels-1. For example, 128 with 8 levels gives 128*7/255 = 3.51, which
    // rounds to 4.
    return std::clamp(int(std::lround(value * (levels - 1) / 255.0f)), 0, levels - 1);
  };
  const int r = level(c.r, 8), g = level(c.g, 8), b = level(c.b, 4);
  chosen = {r * 255.0f / 7, g * 255.0f / 7, b * 255.0f / 3};
  // r in 0..7, g in 0..7 and b in 0..3 pack to r*32 + g*4 + b, so the largest index is 7*32 + 7*4
  // + 3 = 255.
  return uint8_t(r * 32 + g * 4 + b);
}

}  // namespace

std::vector<uint8_t> MakeBenchPicture(const std::string& kind, int width, int height) {
  std::vector<uint8_t> px(size_t(width) * height);
  std::mt19937 rng(2024);
  if (kind == "flat") {
    std::fill(px.begin(), px.end(), uint8_t(37));
  } else if (kind == "noise") {
    for (auto& p : px) p = uint8_t(rng());
  } else {
    // Two extra entries let x-1 and x+1 land on padding at the edges. Padding is only written,
    // never read into px.
    std::vector<Rgb> row(size_t(width) + 2), next(size_t(width) + 2);
    for (int x = 0; x < width; ++x) row[x + 1] = Scene(x, 0, width, height, rng);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x)
        next[x + 1] = y + 1 < height ? Scene(x, y + 1, width, height, rng) : Rgb{0, 0, 0};
      for (int x = 0; x < width; ++x) {
        Rgb chosen;
        const Rgb c = row[x + 1];
        px[size_t(y) * width + x] = Nearest(c, chosen);
        const Rgb e{c.r - chosen.r, c.g - chosen.g, c.b - chosen.b};
        auto spread = [&](Rgb& t, float w) {
          t.r += e.r * w;
          t.g += e.g * w;
          t.b += e.b * w;
        };
        // The Floyd-Steinberg weights 7, 3, 5 and 1 sixteenths sum to 1, so all of the error is
        // passed on.
        spread(row[x + 2], 7 / 16.0f);
        spread(next[x], 3 / 16.0f);
        spread(next[x + 1], 5 / 16.0f);
        spread(next[x + 2], 1 / 16.0f);
      }
      std::swap(row, next);
    }
  }
  return px;
}
