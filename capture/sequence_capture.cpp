#include "capture/sequence_capture.h"

#include "capture/frame_files.h"
#include "capture/range_marks.h"
#include "capture/range_text.h"
#include "capture/stretch_bitmap.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"

bool WaitForSample(TWaitHost& host, TSampleFlag& flag) {
  for (int round = 0; round < kSampleWaitRounds && !host.Cancelled(); ++round) {
    if (flag.IsSet()) return true;
    host.PumpMessages();
    flag.WaitFor(kSampleWaitMs);
  }
  return flag.IsSet();
}

namespace {

// The capture; `folder` null: no frame files.
TCaptureResult Capture(TCaptureWindow& window, TCaptureGraph& graph, TSampleFlag& flag, const TFrameFolder* folder) {
  if (auto refusal = CheckCaptureRange(window.StartPos(), window.EndPos(), window.Latency())) {
    window.ShowMessage(*refusal);
    return {TCaptureOutcome::Refused, 0};
  }
  if (graph.Active() && !graph.HasVideo()) throw EInvalidOperation(kNoPictureMessage);
  if (folder) folder->Create();
  window.EnableStep2Buttons();
  window.ClearFrameList();
  if (!graph.Active()) return {TCaptureOutcome::GraphInactive, 0};

  // The pause waits until the graph has answered it, so no playback frame can
  // still arrive: the first seek follows at once.
  graph.Pause();
  TProgressShown progress(window);
  window.PumpMessages();

  const int32_t count = FrameCountOf(window.StartPos(), window.EndPos(), window.Latency());
  const auto stopped = [&](int32_t captured) {
    progress.Hide();
    window.PumpMessages();
    graph.Pause();
    return TCaptureResult{TCaptureOutcome::Cancelled, captured, count};
  };
  // The seek already asked for the frame taken next (-1: none).
  int64_t asked = -1;
  for (int32_t n = 1; n <= count; ++n) {
    if (window.Cancelled()) return stopped(n - 1);
    // The marks and the latency are read anew: a live window may change them.
    const int32_t latency = window.Latency();
    const int32_t startpos = window.StartPos();
    int32_t now_count = FrameCountOf(startpos, window.EndPos(), latency);
    if (now_count <= 0) now_count = count;
    window.SetProgress(static_cast<int>(int64_t{n} * 100 / now_count));
    window.PumpMessages();

    const int64_t target = FrameSeekUnits(startpos, n, latency > 0 ? latency : 1);
    if (target != asked) {  // marks moved since the early seek: that one is replaced
      flag.Clear();
      graph.Seek(target);
    }
    WaitForSample(window, flag);  // without the flag, the grabber's last sample is taken
    if (window.Cancelled()) return stopped(n - 1);

    TBitmap frame;
    if (!graph.CopyLastSample(frame) || frame.Empty()) {
      throw EInvalidOperation(kNoPictureMessage);
    }
    // The next frame is asked for before this one is handed on, so the
    // decoder works on it while the window or the build takes this one.
    asked = -1;
    if (n < count) {
      asked = FrameSeekUnits(startpos, n + 1, latency > 0 ? latency : 1);
      flag.Clear();
      graph.Seek(asked);
    }
    window.SetReferenceFrame(frame);
    window.SetStatusText(std::to_string(n) + "/" + std::to_string(now_count));
    const TCapturedFrame captured{folder ? folder->FrameFile(n) : std::string(), FramePositionMs(startpos, n, latency),
                                  FrameCaption(n, startpos, latency)};
    if (folder) WriteFrameFile(frame, captured.file_name);
    window.AddFrameItem(captured, frame);
    window.RefreshPreview();
  }

  progress.Hide();
  window.PumpMessages();
  graph.Pause();
  return {TCaptureOutcome::Captured, count, count};
}

}  // namespace

TCaptureResult RunSequenceCapture(TCaptureWindow& window, TCaptureGraph& graph, TSampleFlag& flag,
                                  const TFrameFolder& folder) {
  return Capture(window, graph, flag, &folder);
}

TCaptureResult RunSequenceCapture(TCaptureWindow& window, TCaptureGraph& graph, TSampleFlag& flag) {
  return Capture(window, graph, flag, nullptr);
}

std::string CaptureCancelledText(const TCaptureResult& result) {
  if (result.frames == 0) return "The capture was cancelled before its first frame: the frame list is empty.";
  return "The capture was cancelled after " + std::to_string(result.frames) + " of " +
         std::to_string(result.planned) + " frames: the frame list holds those " + std::to_string(result.frames) +
         " frames. Press \"Rebuild\" to build them.";
}

void MakeThumbnail(const TBitmap& frame, TBitmap& thumbnail) {
  thumbnail.Assign(const_cast<TBitmap*>(&frame));
  StretchBitmap(thumbnail, 80, 60);
}
