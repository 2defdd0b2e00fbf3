#include "cli/size_search.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kTolerances[] = {16, 24, 32};
constexpr int kLossyLevels[] = {8, 16, 32, 64};
constexpr int kZoomSteps[] = {90, 80, 70, 60, 50, 40, 30, 20, 10};  // percent of the start

std::string Megabytes(int64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f MB", double(bytes) / (1024.0 * 1024.0));
  return text;
}

}  // namespace

std::vector<TSizeSettings> SizeLadder(const TSizeSettings& start) {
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
    const int zoom = start.zoom * percent / 100;
    if (zoom < 5) break;  // the smallest zoom convert takes
    step.zoom = zoom;
    ladder.push_back(step);
  }
  return ladder;
}

TSizeChoice SearchSize(const std::vector<TSizeSettings>& ladder, int64_t limit,
                       const std::function<int64_t(const TSizeSettings&)>& build) {
  TSizeChoice best;  // the earliest step seen to fit
  TSizeChoice last;
  size_t low = 0, high = ladder.size();  // the first fitting step lies in [low, high)
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    last = {ladder[middle], build(ladder[middle]), false};
    last.fits = last.bytes <= limit;
    if (last.fits) {
      best = last;
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return best.fits ? best : last;
}

std::optional<int64_t> ParseByteSize(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(number) || number <= 0) return std::nullopt;
  const std::string unit(end);
  double scale = 1;
  if (unit == "k" || unit == "K") scale = 1024;
  else if (unit == "m" || unit == "M") scale = 1024.0 * 1024;
  else if (unit == "g" || unit == "G") scale = 1024.0 * 1024 * 1024;
  else if (!unit.empty()) return std::nullopt;
  const double bytes = std::floor(number * scale);
  if (bytes < 1 || bytes > 1e15) return std::nullopt;
  return int64_t(bytes);
}

std::string DescribeChoice(const TSizeChoice& choice, int64_t limit) {
  const TSizeSettings& s = choice.settings;
  return std::string(choice.fits ? "--max-size: chose" : "--max-size: nothing fits; smallest tried:") +
         " tolerance " + std::to_string(s.tolerance) + ", lossy " + std::to_string(s.lossy) +
         ", zoom " + std::to_string(s.zoom) + "%: " + Megabytes(choice.bytes) + " (" +
         std::to_string(choice.bytes) + " bytes, limit " + std::to_string(limit) + ")";
}
