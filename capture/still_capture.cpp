/*
 * Captures a run of stills from a paused graph and saves single pictures as JPEG. RunStillCapture
 * makes the frame folder, gives nothing for an inactive graph and raises for one without video.
 * For each still it waits for a sample, copies the grabber's last sample, writes it to its
 * numbered file and passes it to the window, then steps the graph one frame. SaveStillJpeg only
 * checks that the target's folder exists before writing.
 */
#include "capture/still_capture.h"

#include <filesystem>
#include <system_error>

#include "capture/frame_files.h"
#include "capture/sequence_capture.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"

namespace {

// Pump, wait up to 50 ms for a sample, pump.
void StepWait(TWaitHost& window, TSampleFlag& flag) {
  window.PumpMessages();
  flag.WaitFor(kSampleWaitMs);
  window.PumpMessages();
}

}  // namespace

std::optional<TStillResult> RunStillCapture(TStillWindow& window, TCaptureGraph& graph, TSampleFlag& flag,
                                            const TFrameFolder& folder) {
  folder.Create();
  if (!graph.Active()) return std::nullopt;
  if (!graph.HasVideo()) throw EInvalidOperation(kNoPictureMessage);
  graph.Pause();  // returns once the graph has answered: no playback frame follows

  TStillResult result;
  result.first_position = graph.CurrentPosition();
  for (int k = 0; k < kStillCount; ++k) {
    StepWait(window, flag);
    TBitmap frame;
    if (!graph.CopyLastSample(frame) || frame.Empty()) {
      throw EInvalidOperation(kNoPictureMessage);
    }
    WriteFrameFile(frame, folder.StillFile(k));
    window.StillCaptured(k, frame);
    // The flag is cleared before the step, so the next wait ends on a sample delivered after it.
    flag.Clear();
    graph.StepFrame();
    StepWait(window, flag);
  }
  result.duration_ms = graph.DurationMs();
  return result;
}

bool SaveStillJpeg(const TBitmap& picture, const std::string& file_name) {
  std::error_code error;
  const std::filesystem::path path(file_name);
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  if (!std::filesystem::is_directory(folder, error)) return false;
  WriteJpegFile(picture, file_name);
  return true;
}
