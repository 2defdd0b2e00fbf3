/*
 * Builds a ladder of settings from the user's own towards ever smaller files, then searches it for
 * the earliest step within a byte limit, paying for one build per probe.
 */
#include "cli/size_search.h"

namespace {

// The lists are ascending, so a start value at or above an entry skips it: a start tolerance of 20
// adds only 24 and 32.
constexpr int kTolerances[] = {16, 24, 32};
constexpr int kLossyLevels[] = {8, 16, 32, 64};
constexpr int kZoomSteps[] = {90, 80, 70, 60, 50, 40, 30, 20, 10};  // percent of the start

}  // namespace

std::vector<TSizeSettings> SizeLadder(const TSizeSettings& start, int smallest_side) {
  std::vector<TSizeSettings> ladder{start};
  TSizeSettings step = start;
  for (int tolerance : kTolerances) {
    if (tolerance <= step.tolerance) continue;
    step.tolerance = tolerance;
    ladder.push_back(step);
  }
  for (int lossy : kLossyLevels) {
    if (lossy <= step.lossy) continue;
    step.lossy = lossy;
    ladder.push_back(step);
  }
  for (int percent : kZoomSteps) {
    // Zoom is scaled from start.zoom, not from the previous step. A start of 40 gives 36, 32, ...,
    // 8, and the next value, 4, ends the ladder.
    const int zoom = start.zoom * percent / 100;
    if (zoom < 5) break;                                     // the smallest zoom convert takes
    if (int64_t{smallest_side} * zoom / 100 < 1) break;      // no pixel left
    step.zoom = zoom;
    ladder.push_back(step);
  }
  return ladder;
}

TSizeChoice SearchSize(const std::vector<TSizeSettings>& ladder, int64_t limit,
                       const std::function<int64_t(const TSizeSettings&)>& build) {
  int tries = 0;
  const auto attempt = [&](size_t i) {
    TSizeChoice choice{ladder[i], build(ladder[i]), false, ++tries};
    choice.fits = choice.bytes <= limit;
    return choice;
  };
  TSizeChoice first = attempt(0);
  if (first.fits || ladder.size() == 1) return first;

  TSizeChoice best;  // the earliest step seen to fit
  TSizeChoice last;
  // Halving assumes sizes fall along the ladder. After a fit, high drops to that step; otherwise
  // low moves past it.
  size_t low = 1, high = ladder.size();  // the first fitting step lies in [low, high)
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    last = attempt(middle);
    if (last.fits) {
      best = last;
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  // When nothing fits, low climbs to the end, and the last probe is the final step, the one with
  // the smallest file.
  TSizeChoice found = best.fits ? best : last;
  found.tries = tries;
  return found;
}

std::string SizeSettingsText(const TSizeSettings& s) {
  return "tolerance " + std::to_string(s.tolerance) + ", lossy " + std::to_string(s.lossy) + ", zoom " +
         std::to_string(s.zoom) + " %";
}
