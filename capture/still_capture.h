// The still capture ("Capture to JPEG"): five successive frames from the frame
// on screen, written as "0.bmp" ... "4.bmp" in the frame folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "capture/capture_host.h"
#include "capture/frame_folder.h"
#include "capture/sample_flag.h"

class TBitmap;

inline constexpr int kStillCount = 5;

struct TStillResult {
  int64_t first_position = 0;  // 100 ns: where the first still was taken
  uint32_t duration_ms = 0;
};

// Pauses the graph, waits for it to settle and grabs five frames, stepping one
// frame between them. Between steps it pumps messages and waits at most 50 ms on
// each side of the step, ending early once the stepped frame has passed the
// grabber. Nothing when the graph is not active. A graph that cannot step raises
// after the first still is written; so does a still file that cannot be written.
std::optional<TStillResult> RunStillCapture(TStillWindow& window, TCaptureGraph& graph, TSampleFlag& flag,
                                            const TFrameFolder& folder);

// Writes `picture` as a JPEG file (quality 90, baseline, colour), replacing an
// existing file. False, writing nothing, when the file's folder does not exist.
bool SaveStillJpeg(const TBitmap& picture, const std::string& file_name);
