// Test pictures for the GIF benchmarks, made in code: 8-bit colour indices of a given kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "natural": gradients, edges and texture in true colour, reduced to a fixed 256-colour
// palette (8 x 8 x 4 levels) with Floyd-Steinberg error diffusion, as a photo-like frame
// looks after colour reduction. "noise": uniformly random indices. "flat": one index.
std::vector<uint8_t> MakeBenchPicture(const std::string& kind, int width, int height);
