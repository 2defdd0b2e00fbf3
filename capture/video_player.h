// The player's logic, apart from any window: what it asks of a media graph,
// the step seeks with their guards, the position text and the video
// information text. Everything here runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One output or input pin of a filter and the media types it offers, each
// described on one line ("Major Type: ... - Sub Type: ... Format: ...").
struct TPinDescription {
  bool output = false;
  std::vector<std::string> media_types;
};

// One filter of the graph, with its pins in the graph's order.
struct TFilterDescription {
  std::string name;
  std::vector<TPinDescription> pins;
};

struct TVideoSize {
  int width = 0;
  int height = 0;
};

// The operations of a media graph the player relies on. Positions are 64-bit
// counts of 100 ns; durations are milliseconds. An inactive graph answers 0
// for positions and durations and does nothing when asked to play.
class TPlayerGraph {
 public:
  virtual ~TPlayerGraph() = default;

  virtual bool Active() const = 0;
  // Releases the graph and everything in it; nothing plays afterwards.
  virtual void Deactivate() = 0;
  // A new, empty graph holding the video window's renderer and the grabber.
  virtual void Activate() = 0;
  // Builds the playback chain for a file; throws an Exception-derived error
  // naming the cause when the file cannot be rendered.
  virtual void RenderFile(const std::string& path) = 0;
  virtual void Run() = 0;
  // False when the graph has nothing to pause.
  virtual bool Pause() = 0;
  virtual void Stop() = 0;

  virtual int64_t CurrentPosition() = 0;
  // Moves the current position; the stop position stays.
  virtual void SetPosition(int64_t position) = 0;
  virtual int64_t StopPosition() = 0;
  virtual uint32_t DurationMs() = 0;

  virtual bool HasAudio() = 0;
  // Hundredths of a decibel, -10000 (silent) .. 0 (full).
  virtual int Volume() = 0;
  virtual void SetVolume(int volume) = 0;

  virtual std::vector<TFilterDescription> Filters() = 0;
  // The native picture size, when the graph renders a video stream.
  virtual std::optional<TVideoSize> VideoSize() = 0;
  // What the user should know of the rendered file that is not an error
  // (the video stream shown among several, a file cut short).
  virtual std::vector<std::string> Warnings() { return {}; }
};

// The four step-seek buttons under the video.
enum class TSeekStep { Back100ms, Back5s, Forward5s, Forward100ms };

// The position a step moves to from `position` (100 ns) in a media of
// `durationMs`, or nothing when the step would leave the media. Compared on
// 64-bit values, so positions past 2^31 ms do not wrap.
std::optional<int64_t> StepTarget(TSeekStep step, int64_t position, int64_t durationMs);

// "Position: H:MM:SS.T / H:MM:SS.T".
std::string PositionText(int64_t positionMs, int64_t durationMs);

// Pauses the graph and, when it is active, seeks by one step. Gives the new
// position text, or nothing when the guard stopped the step (the old text
// stays). An inactive graph gives a position of 0 and its reported duration.
std::optional<std::string> StepSeek(TPlayerGraph& graph, TSeekStep step);

// The information text of an opened video: for each output pin of each filter
// (filters and pins from last to first) the filter's name and the pin's media
// types (last to first) in brackets, then the picture size when there is one,
// then the graph's warnings, one a line.
// Empty when the graph is not active. Lines end with "\n".
std::string GetVideoInfo(TPlayerGraph& graph);
