// convert --max-size: the search for the best picture that fits a file size.
//
// The settings are tried along one ladder from the best picture to the smallest
// file: the user's own settings, then the tolerance of "Smaller Size", then
// lossy coding on top of the largest tolerance, then a smaller frame on top of
// both. The user's settings are tried first, and when they fit the search
// stops there. Otherwise, since sizes fall (nearly) monotonically along the
// ladder, the rest is searched by halving: a handful of builds finds the first
// step that fits.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TSizeSettings {
  int tolerance = 0;
  int lossy = 0;
  int zoom = 100;  // percent of the frame size
};

// The ladder from `start` (the user's own settings) down. A frame's smaller
// side measures `smallest_side` pixels at a zoom of 100: zoom steps that
// would leave it no pixel are left out.
std::vector<TSizeSettings> SizeLadder(const TSizeSettings& start, int smallest_side);

struct TSizeChoice {
  TSizeSettings settings;
  int64_t bytes = 0;
  bool fits = false;
  int tries = 0;
};

// The first step of `ladder` giving at most `limit` bytes: the first step
// when it fits, else the earliest found by halving over the rest. `build`
// answers the size a step gives. When none fits: the last step (the
// smallest file) with `fits` false.
TSizeChoice SearchSize(const std::vector<TSizeSettings>& ladder, int64_t limit,
                       const std::function<int64_t(const TSizeSettings&)>& build);

// "tolerance 16, lossy 0, zoom 100 %": a step for the user.
std::string SizeSettingsText(const TSizeSettings& settings);
