// Where the build's frames go, in animation order, as soon as each is
// finished: into one TGIFImage (the window's preview plays it) or straight
// into a GIF stream (the command line), which holds no frame longer than it
// takes to write it.
#pragma once

#include <cstdint>
#include <deque>
#include <future>
#include <memory>

#include "platform/stream.h"

class TGIFImage;
class TGIFSubImage;
class TWorkerPool;

class TFrameSink {
 public:
  virtual ~TFrameSink() = default;
  // Takes a finished frame (extensions in place).
  virtual void Add(std::unique_ptr<TGIFSubImage> frame) = 0;
  // Called once after the last frame, when the build went through.
  virtual void Finish() {}
};

// Gathers the frames into one new TGIFImage; its logical screen covers them all.
class TAnimationSink : public TFrameSink {
 public:
  TAnimationSink();
  ~TAnimationSink() override;
  void Add(std::unique_ptr<TGIFSubImage> frame) override;
  // The animation so far; the sink is left empty.
  std::unique_ptr<TGIFImage> Take();

 private:
  std::unique_ptr<TGIFImage> animation_;
};

// Writes each frame to `stream` as it comes: the header (sized by the first
// frame) before it, the trailer on Finish. The stream must be able to seek
// back to the header: a later frame that reaches past the first frame's size,
// or needs a deeper colour table, widens the header when the stream finishes.
// The bytes are those TGIFImage::SaveToStream writes for the same frames.
// With `workers`, frames are encoded on them, a few at a time, and written in
// the order they came; all writes to the stream stay on the caller's thread.
// `lossy_level` is the image's LossyLevel for every frame.
class TGifStreamSink final : public TFrameSink {
 public:
  explicit TGifStreamSink(TStream& stream, TWorkerPool* workers = nullptr, int lossy_level = 0);
  ~TGifStreamSink() override;
  void Add(std::unique_ptr<TGIFSubImage> frame) override;
  // Writes what is still being encoded, then the trailer (or, when no frame
  // came, what an empty image writes).
  void Finish() override;
  int FrameCount() const { return frames_; }

 private:
  void WriteOldest();

  TStream& stream_;
  TWorkerPool* workers_;  // not owned; null: encode on the caller's thread
  std::deque<std::future<std::unique_ptr<TMemoryStream>>> encoding_;  // in animation order
  std::unique_ptr<TGIFImage> settings_;  // the header's image; holds no frame
  int64_t header_position_ = 0;
  int frames_ = 0;
  int width_ = 0, height_ = 0;  // the screen the header holds, then the one needed
  int depth_ = 0;
  uint8_t header_flags_ = 0;
};
