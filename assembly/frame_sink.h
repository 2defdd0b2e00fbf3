// Where the build's frames go, in animation order, as soon as each is
// finished: into one TGIFImage (the window's preview plays it) or straight
// into a GIF stream (the command line), which holds no frame longer than it
// takes to write it.
#pragma once

#include <memory>
#include <utility>

#include "gif/gif_stream_writer.h"
#include "platform/stream.h"

class TGIFImage;
class TGIFSubImage;
class TWorkerPool;

class TFrameSink {
 public:
  virtual ~TFrameSink() = default;
  // Takes a finished frame (extensions in place).
  virtual void Add(std::unique_ptr<TGIFSubImage> frame) = 0;
  // Whether the sink writes frames as exact LZW and so can use a frame's image
  // data coded while the frame was made; the build then codes where it can.
  virtual bool TakesImageData() const { return false; }
  // Takes a finished frame with its image data already coded (exact LZW; null:
  // not coded). A sink that cannot use the data takes the frame alone.
  virtual void Add(std::unique_ptr<TGIFSubImage> frame, std::unique_ptr<TMemoryStream> image_data) {
    (void)image_data;
    Add(std::move(frame));
  }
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

// Writes each frame to `stream` as it comes, through the GIF library's
// streaming writer (see gif/gif_stream_writer.h for what the stream must
// allow), every frame encoded with `settings`; with `workers`, frames are
// encoded on them. The bytes are those TGIFImage::SaveToStream writes for the
// same frames.
class TGifStreamSink final : public TFrameSink {
 public:
  explicit TGifStreamSink(TStream& stream, TWorkerPool* workers = nullptr, const TGifEncodeSettings& settings = {});
  void Add(std::unique_ptr<TGIFSubImage> frame) override { writer_.Add(std::move(frame)); }
  bool TakesImageData() const override { return writer_.TakesImageData(); }
  void Add(std::unique_ptr<TGIFSubImage> frame, std::unique_ptr<TMemoryStream> image_data) override {
    writer_.Add(std::move(frame), std::move(image_data));
  }
  void Finish() override { writer_.Finish(); }
  int FrameCount() const { return writer_.FrameCount(); }

 private:
  TGifStreamWriter writer_;
};
