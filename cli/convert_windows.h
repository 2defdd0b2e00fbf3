// The window's side of a capture and a build, without a window: the marks
// and latency are fixed, the captured frames go to a frame list, progress
// goes to the bar on the terminal.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "assembly/build_pipeline.h"
#include "assembly/frame_list.h"
#include "capture/sequence_capture.h"
#include "cli/video_command.h"
#include "gif/gif_image.h"
#include "platform/bitmap.h"

// The window's side of the capture, without a window: the marks and latency are
// fixed, the captured frames go to a frame list, progress goes to the bar.
class TCliCaptureWindow : public TCaptureWindow, public TCliProgress {
 public:
  TCliCaptureWindow(int32_t start, int32_t end, int32_t latency, TProgressBar& bar)
      : TCliProgress("capture", bar), start_(start), end_(end), latency_(latency) {}

  int32_t Latency() override { return latency_; }
  int32_t StartPos() override { return start_; }
  int32_t EndPos() override { return end_; }
  void ShowMessage(const std::string& text) override { refusal_ = text; }
  void EnableStep2Buttons() override {}
  void ClearFrameList() override { frames_.frames.clear(); }
  void SetReferenceFrame(const TBitmap& frame) override {
    reference_width_ = const_cast<TBitmap&>(frame).Width();
    reference_height_ = const_cast<TBitmap&>(frame).Height();
  }
  void AddFrameItem(const TCapturedFrame& captured, const TBitmap&) override {
    TFrameEntry entry;
    entry.file_name = captured.file_name;
    entry.source_time = captured.source_ms / 1000.0;
    entry.caption = captured.caption;
    frames_.frames.push_back(std::move(entry));
    if (frame_written_) frame_written_(captured.file_name, static_cast<int>(frames_.frames.size()));
  }
  // Told of each frame file once it is written, with its number (from 1).
  void OnFrameWritten(std::function<void(const std::string&, int)> written) { frame_written_ = std::move(written); }
  void RefreshPreview() override {}

  const std::string& Refusal() const { return refusal_; }
  TFrameList& Frames() { return frames_; }
  int ReferenceWidth() const { return reference_width_; }
  int ReferenceHeight() const { return reference_height_; }

 private:
  int32_t start_, end_, latency_;
  std::string refusal_;
  TFrameList frames_;
  int reference_width_ = 0;
  int reference_height_ = 0;
  std::function<void(const std::string&, int)> frame_written_;
};

class TCliBuildWindow : public TBuildWindow, public TCliProgress {
 public:
  TCliBuildWindow(int32_t latency, const TFrameList& frames, const TFrameOptions& options,
                  TProgressBar& bar, const std::string& stage = "build")
      : TCliProgress(stage, bar), latency_(latency), frames_(frames), options_(options) {}

  int32_t Latency() override { return latency_; }
  TFrameList FrameList() override { return frames_; }
  TFrameOptions FrameOptions() override { return options_; }
  void ShowAnimation(std::unique_ptr<TGIFImage>) override {}

 private:
  int32_t latency_;
  const TFrameList& frames_;
  TFrameOptions options_;
};

