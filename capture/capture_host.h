// What the captures need from the media graph and from the window. The desktop
// program implements these over its media components and controls; the command
// line and the tests implement them without a window.
//
// Thread rule: every call is made on the thread that runs the capture (the
// user-interface thread in the desktop program).
#pragma once

#include <cstdint>
#include <string>

class TBitmap;

// The media graph and its sample grabber as the captures use them. Positions are
// 64-bit counts of 100 ns.
class TCaptureGraph {
 public:
  virtual ~TCaptureGraph() = default;

  virtual bool Active() = 0;
  virtual void Pause() = 0;
  virtual int64_t CurrentPosition() = 0;
  // A seek while paused pushes the frame at the new position through the grabber.
  virtual void Seek(int64_t position) = 0;
  virtual uint32_t DurationMs() = 0;
  // False when the open file holds no picture (sound only) or nothing is
  // open, so a capture can say so at once instead of waiting for frames.
  virtual bool HasVideo() { return true; }
  // Copies the grabber's last sample into a 24-bit bitmap of the frame's size;
  // false when the grabber holds no video sample.
  virtual bool CopyLastSample(TBitmap& bitmap) = 0;
  // Pushes the next frame through the grabber; raises an error when the graph
  // cannot step frames.
  virtual void StepFrame() = 0;
};

// The window's side of a wait: pump the pending messages, sleep.
class TWaitHost {
 public:
  virtual ~TWaitHost() = default;
  // Handles every window message that is waiting, then returns.
  virtual void PumpMessages() = 0;
  virtual void Sleep(int ms) = 0;
  // True once the user has asked to stop the running operation (the progress
  // window's Cancel); waits end early and the operation stops at its next step.
  virtual bool Cancelled() { return false; }
};

// The progress window and the status label.
class TProgressHost {
 public:
  virtual ~TProgressHost() = default;
  virtual void ShowProgress() = 0;        // bar at 0, shown without being modal
  virtual void SetProgress(int percent) = 0;
  virtual void HideProgress() = 0;
  virtual void SetStatusText(const std::string& text) = 0;
};

// Shows the progress window for as long as it lives: hides it on every way
// out, errors included, unless Hide did already.
class TProgressShown {
 public:
  explicit TProgressShown(TProgressHost& host) : host_(host) { host_.ShowProgress(); }
  ~TProgressShown() {
    if (shown_) host_.HideProgress();
  }
  TProgressShown(const TProgressShown&) = delete;
  TProgressShown& operator=(const TProgressShown&) = delete;
  void Hide() {
    host_.HideProgress();
    shown_ = false;
  }

 private:
  TProgressHost& host_;
  bool shown_ = true;
};

// A frame the sequence capture has written: what the window lists for it.
struct TCapturedFrame {
  std::string file_name;  // the frame file in the frame folder; empty when none is written
  int32_t source_ms = 0;  // where in the video it was taken
  std::string caption;    // n + " (" + the end of its interval + "ms)"
};

// Everything the sequence capture reads from and shows on the window.
class TCaptureWindow : public virtual TWaitHost, public virtual TProgressHost {
 public:
  // Read anew in every round, as a live window may change them.
  virtual int32_t Latency() = 0;
  virtual int32_t StartPos() = 0;
  virtual int32_t EndPos() = 0;

  // A plain message box for the user's mistakes (the range limits).
  virtual void ShowMessage(const std::string& text) = 0;
  // "Rebuild", "Save to GIF", "Remove Frame", "Restore Frame", "Go Step1".
  virtual void EnableStep2Buttons() = 0;
  // Empties the frame list and its thumbnails.
  virtual void ClearFrameList() = 0;
  // The frame grabbed last becomes the reference frame (Image3).
  virtual void SetReferenceFrame(const TBitmap& frame) = 0;
  // Appends the list item of a frame just grabbed (its file written, where the
  // capture writes files); `frame` is the frame at full size, sharing the
  // decoder's pixels (MakeThumbnail gives the list's 80 x 60 picture).
  virtual void AddFrameItem(const TCapturedFrame& captured, const TBitmap& frame) = 0;
  // Refreshes the crop and zoom preview from the reference frame.
  virtual void RefreshPreview() = 0;
};

// Everything the still capture shows on the window.
class TStillWindow : public virtual TWaitHost {
 public:
  // The still k (0..4) was grabbed and written to its file.
  virtual void StillCaptured(int k, const TBitmap& frame) = 0;
};
