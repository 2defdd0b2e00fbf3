// A recording kept as a video: pictures with their times written into a
// Matroska file with the FFV1 codec, which keeps every colour exact, at a
// variable rate (each picture at its own time).
#pragma once

#include <cstdint>
#include <string>

#include "platform/pixel_view.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

class TLosslessVideoFile {
 public:
  // Creates `path` for pictures of `width` x `height`. Raises EScreenError
  // naming the file when it cannot be made.
  TLosslessVideoFile(const std::string& path, int width, int height);
  ~TLosslessVideoFile();
  TLosslessVideoFile(const TLosslessVideoFile&) = delete;
  TLosslessVideoFile& operator=(const TLosslessVideoFile&) = delete;

  // Adds a 24-bit picture of the file's size shown from `time_ms` on; times
  // must rise. Raises EScreenError when it cannot be written.
  void Add(const TPixelView& picture, int64_t time_ms);
  // Writes what the encoder still holds and the file's index; the file is
  // complete only after this.
  void Finish();

 private:
  void Encode(AVFrame* frame);
  void Close();

  std::string path_;
  int width_, height_;
  AVFormatContext* output_ = nullptr;
  AVCodecContext* encoder_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* convert_ = nullptr;
};
