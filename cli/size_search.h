// convert --max-size: the search for the best picture that fits a file size.
//
// The settings are tried along one ladder from the best picture to the smallest
// file: the tolerance of "Smaller Size" first, then lossy coding on top of the
// largest tolerance, then a smaller frame on top of both. Sizes fall (nearly)
// monotonically along the ladder, so it is searched by halving: a handful of
// builds finds the first step that fits.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TSizeSettings {
  int tolerance = 0;
  int lossy = 0;
  int zoom = 100;  // percent of the frame size
};

// The ladder from `start` (the user's own settings) down.
std::vector<TSizeSettings> SizeLadder(const TSizeSettings& start);

struct TSizeChoice {
  TSizeSettings settings;
  int64_t bytes = 0;
  bool fits = false;
};

// The earliest step of `ladder` found to give at most `limit` bytes, by halving;
// `build` answers the size a step gives. When none fits: the last step tried with
// `fits` false.
TSizeChoice SearchSize(const std::vector<TSizeSettings>& ladder, int64_t limit,
                       const std::function<int64_t(const TSizeSettings&)>& build);

// "2M", "500k", "1.5M" or a plain number of bytes (k = 1024); nothing when the
// text is none of these or not above 0.
std::optional<int64_t> ParseByteSize(const std::string& text);

// One line saying what was chosen, for the user.
std::string DescribeChoice(const TSizeChoice& choice, int64_t limit);
