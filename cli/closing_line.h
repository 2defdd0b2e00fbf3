// The line a command ends with when someone watches: what it wrote, how big,
// how many frames and how long they play ("out.gif: 812 KB, 50 frames, 3.2 s").
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "assembly/frame_sink.h"

class TGIFImage;

// Passes frames on to another sink, counting them and their delays.
class TCountingSink final : public TFrameSink {
 public:
  explicit TCountingSink(TFrameSink& next) : next_(next) {}
  void Add(std::unique_ptr<TGIFSubImage> frame) override;
  bool TakesImageData() const override { return next_.TakesImageData(); }
  void Add(std::unique_ptr<TGIFSubImage> frame, std::unique_ptr<TMemoryStream> image_data) override;
  void Finish() override { next_.Finish(); }
  int Frames() const { return frames_; }
  int64_t Centiseconds() const { return centiseconds_; }

 private:
  void Count(const TGIFSubImage& frame);
  TFrameSink& next_;
  int frames_ = 0;
  int64_t centiseconds_ = 0;
};

// The frames of an image that hold a picture, and the sum of their delays.
void CountFrames(TGIFImage& image, int& frames, int64_t& centiseconds);

// Prints the closing line on stderr when progress is shown (stderr is a
// terminal and -q was not given) or -v was given. `name` "-" is standard output.
void PrintClosingLine(const std::string& name, int64_t bytes, int frames, int64_t centiseconds);
