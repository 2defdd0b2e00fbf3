// How a true-colour picture is reduced to at most 256 colours, and how its
// pixels are mapped onto the chosen palette. The ordinals are stored and
// exchanged as numbers, so they must never change.
#pragma once

#include <cstdint>

enum TReductionMethod : uint8_t {
  crKeepTrueColor = 0,        // no reduction: a 24-bit copy
  crSystem20 = 1,             // the 20 static system colours
  crSystemHalftone = 2,       // the system halftone palette
  crSystemGray4 = 3,          // greys 0, 128, 192, 255
  crBlackWhite = 4,           // black and white
  crGray256 = 5,              // 256 greys
  crWebSafe216 = 6,           // the 6x6x6 web-safe cube
  crOptimized = 7,            // octree palette of the picture, 2^bits colours
  crOptimizedWithSystem = 8,  // 236 octree colours framed by the 20 static ones
  crGivenPalette = 9,         // a palette handed in by the caller
};

enum TDitherMethod : uint8_t {
  dtNearest = 0,
  dtFloydSteinberg = 1,
  dtStucki = 2,
  dtSierra = 3,
  dtJarvisJudiceNinke = 4,
  dtStevensonArce = 5,
  dtBurkes = 6,
};
