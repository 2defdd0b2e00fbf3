// A screen recording: the pictures of a screen source, each written as it
// arrives as the lossless frame file "frame<n>.bmp" in the frame folder, and
// listed with its true time and so its true delay. Memory stays flat however
// long it runs: a few pictures wait between the grab and the disk.
//
// Threads: Run grabs on a thread of its own and writes the files on the
// thread that called it. Stop and Status may be called from any thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "capture/frame_folder.h"
#include "capture/frame_list.h"
#include "platform/screen/screen_source.h"

struct TRecordingStatus {
  int frames = 0;           // pictures written
  int dropped = 0;          // frames the steady rate would have given that did not come
  int64_t recorded_ms = 0;  // time of the last picture written, from the first
};

class TScreenRecording {
 public:
  // `source` delivers pictures at `frames_per_second`; it is used by the
  // grab thread only while Run runs.
  TScreenRecording(TScreenSource& source, const TFrameFolder& folder, int frames_per_second);
  TScreenRecording(const TScreenRecording&) = delete;
  TScreenRecording& operator=(const TScreenRecording&) = delete;

  // Records until Stop is called or, when `limit_ms` > 0, until a picture
  // comes `limit_ms` or more after the first (it is not kept). Gives the
  // frames written, in order, each with its time and delay. Raises when a
  // frame file cannot be written or the source fails; the grab has ended by
  // then and the files written so far stay.
  TFrameList Run(int64_t limit_ms);

  // Ends the recording after the picture being grabbed.
  void Stop() { stop_ = true; }
  TRecordingStatus Status() const;

 private:
  TScreenSource& source_;
  TFrameFolder folder_;
  int64_t interval_us_;
  std::atomic<bool> stop_{false};
  std::atomic<int> frames_{0};
  std::atomic<int> dropped_{0};
  std::atomic<int64_t> recorded_ms_{0};
};
