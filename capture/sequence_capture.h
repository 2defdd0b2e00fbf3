// The sequence capture ("Convert to GIF" up to the build): seeks the paused video
// to one position per latency interval, waits for the grabber to pass the frame
// and hands it to the window, which lists it; where a frame folder is given, the
// frame is first written there as the lossless frame file "frame<n>.bmp".
#pragma once

#include <string>

#include "capture/capture_host.h"
#include "capture/frame_folder.h"
#include "capture/sample_flag.h"

enum class TCaptureOutcome {
  Refused,        // a range limit was shown to the user; nothing changed
  GraphInactive,  // the list was cleared but no video was open to capture
  Captured,       // the frames were captured; the caller shows page 1 and builds
  Cancelled,      // the user stopped it: the list holds the `frames` captured first,
                  // each with its file; nothing is built
};

struct TCaptureResult {
  TCaptureOutcome outcome = TCaptureOutcome::Refused;
  int frames = 0;   // frames captured and listed
  int planned = 0;  // frames the range holds
};

inline constexpr char kNoPictureMessage[] = "The video has no picture to capture";

// What the user is told after cancelling: how much of the frame list is new.
std::string CaptureCancelledText(const TCaptureResult& result);

// Rounds of the bounded wait for a sample; each lasts at most kSampleWaitMs and
// ends as soon as the flag is set.
inline constexpr int kSampleWaitRounds = 4000;
inline constexpr int kSampleWaitMs = 50;

// Waits until `flag` is set or kSampleWaitRounds rounds have passed, pumping
// messages in every round; ends early when the host is cancelled. True when
// the flag was set.
bool WaitForSample(TWaitHost& host, TSampleFlag& flag);

// Runs the capture, writing each frame's file into `folder` (created when
// missing). A frame file that cannot be written, or a graph that holds no
// video picture, raises an Exception; the progress window is hidden first.
// A graph that reports no video raises kNoPictureMessage before anything
// changes (the frame list of the last capture stays). The window's Cancelled()
// stops it between frames and ends its waits early.
TCaptureResult RunSequenceCapture(TCaptureWindow& window, TCaptureGraph& graph, TSampleFlag& flag,
                                  const TFrameFolder& folder);
// The same without frame files: the frames reach the window only in memory
// (AddFrameItem), each TCapturedFrame with an empty file name.
TCaptureResult RunSequenceCapture(TCaptureWindow& window, TCaptureGraph& graph, TSampleFlag& flag);

// The list's 80 x 60 picture of a frame, half-tone stretched whatever the
// frame's proportions.
void MakeThumbnail(const TBitmap& frame, TBitmap& thumbnail);
