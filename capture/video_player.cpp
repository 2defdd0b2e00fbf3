/*
 * Implements the player's step seeks, position text and information text over a TPlayerGraph.
 * StepSeek pauses the graph and asks StepTarget for a guarded target from the current position and
 * duration. It then seeks there and formats the result with PositionText. GetVideoInfo walks the
 * graph's filter descriptions backwards, then appends the picture size and the warnings.
 */
#include "capture/video_player.h"

#include "capture/time_text.h"

namespace {

// Positions are counted in 100 ns units, so 10000 of them make one millisecond.
constexpr int64_t kUnitsPerMs = 10000;

}  // namespace

// Steps move by 1000000 units (100 ms) or 50000000 (5 s). The guards compare whole milliseconds,
// so a 5000 ms position cannot go back 5 s. In a 60000 ms media, 55000 ms cannot go forward 5 s,
// because 55000 + 5000 reaches the end.
std::optional<int64_t> StepTarget(TSeekStep step, int64_t position, int64_t durationMs) {
  const int64_t ms = position / kUnitsPerMs;
  switch (step) {
    case TSeekStep::Back100ms:
      if (ms <= 100) return std::nullopt;
      return position - 1000000;
    case TSeekStep::Back5s:
      if (ms <= 5000) return std::nullopt;
      return position - 50000000;
    case TSeekStep::Forward5s:
      if (ms + 5000 >= durationMs) return std::nullopt;
      return position + 50000000;
    case TSeekStep::Forward100ms:
      if (ms + 100 >= durationMs) return std::nullopt;
      return position + 1000000;
  }
  return std::nullopt;
}

std::string PositionText(int64_t positionMs, int64_t durationMs) {
  return "Position: " + TimeToText(static_cast<int32_t>(positionMs)) + " / " +
         TimeToText(static_cast<int32_t>(durationMs));
}

std::optional<std::string> StepSeek(TPlayerGraph& graph, TSeekStep step) {
  graph.Pause();
  if (!graph.Active()) return PositionText(0, graph.DurationMs());
  const int64_t duration = graph.DurationMs();
  const std::optional<int64_t> target = StepTarget(step, graph.CurrentPosition(), duration);
  if (!target) return std::nullopt;
  graph.SetPosition(*target);
  return PositionText(*target / kUnitsPerMs, duration);
}

std::string GetVideoInfo(TPlayerGraph& graph) {
  if (!graph.Active()) return {};
  std::string text;
  const std::vector<TFilterDescription> filters = graph.Filters();
  for (auto filter = filters.rbegin(); filter != filters.rend(); ++filter) {
    for (auto pin = filter->pins.rbegin(); pin != filter->pins.rend(); ++pin) {
      if (!pin->output) continue;
      text += filter->name + "\n";
      for (auto type = pin->media_types.rbegin(); type != pin->media_types.rend(); ++type)
        text += "   [" + *type + "]\n";
    }
  }
  if (const std::optional<TVideoSize> size = graph.VideoSize())
    text += "\nWidthxHeight=" + std::to_string(size->width) + " x " + std::to_string(size->height);
  for (const std::string& warning : graph.Warnings()) text += "\n" + warning;
  return text;
}
