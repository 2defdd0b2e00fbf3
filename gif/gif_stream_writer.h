// TGifStreamWriter: writes an animated GIF frame by frame as the frames come,
// holding none of them longer than it takes to encode it. The bytes are those
// TGIFImage::SaveToStream writes for the same frames and settings when every
// frame carries its own colour table (as the build's frames do).
//
// The header goes out with the first frame, sized by it; the stream must be
// able to seek back to it: a later frame that reaches past the first frame's
// screen, needs a deeper colour table or a later format version gets the
// header rewritten when the writer finishes.
//
// Thread rule: one owner thread calls Add and Finish and is the only one that
// touches the stream. With workers, frames are encoded on them a few at a
// time; an encoding job touches only its frame and the settings it was given.
#pragma once

#include <deque>
#include <future>
#include <memory>

#include "gif/gif_types.h"
#include "platform/stream.h"

class TGIFSubImage;
class TWorkerPool;

class TGifStreamWriter {
 public:
  // `workers` null: frames are encoded on the owner's thread.
  TGifStreamWriter(TStream& stream, const TGifEncodeSettings& settings, TWorkerPool* workers = nullptr);
  ~TGifStreamWriter();
  TGifStreamWriter(const TGifStreamWriter&) = delete;
  TGifStreamWriter& operator=(const TGifStreamWriter&) = delete;

  // Takes the next frame (a frame of no image, its extensions in place) and
  // writes it once the frames before it are written. Raises what writing the
  // stream or encoding a frame raised ("Color not in color table").
  void Add(std::unique_ptr<TGIFSubImage> frame);
  // As Add, for a frame whose image data was coded while it was made (exact
  // LZW, as TGIFSubImage::WriteCodedTo takes it): written as it is where the
  // settings code exactly with LZW, the frame is coded anew otherwise or
  // without data.
  void Add(std::unique_ptr<TGIFSubImage> frame, std::unique_ptr<TMemoryStream> image_data);
  // Whether frames with coded image data are written without coding them again.
  bool TakesImageData() const { return Settings.Compression == cmLZW && Settings.LossyLevel == 0; }
  // Writes the frames still being encoded and the trailer, then corrects the
  // header where later frames need it. Without frames, writes nothing and
  // raises "Unsupported GIF version", as saving an empty image does.
  void Finish();
  int FrameCount() const { return Frames; }

 private:
  void WriteOldest();
  // Counts the frame into the header and writes the header before the first.
  void Cover(TGIFSubImage& frame);
  // Queues a frame's bytes in animation order; writes the oldest while too many wait.
  void Queue(std::future<std::unique_ptr<TMemoryStream>> bytes);

  TStream& Stream;
  const TGifEncodeSettings Settings;
  TWorkerPool* Workers;  // not owned
  std::deque<std::future<std::unique_ptr<TMemoryStream>>> Encoding;  // in animation order
  int64_t HeaderPosition = 0;
  int Frames = 0;
  TGIFFormatVersion WrittenVersion = fvUnknown, Version = fvUnknown;
  int WrittenWidth = 0, WrittenHeight = 0, Width = 0, Height = 0;  // the screen
  int WrittenDepth = 0, Depth = 0;  // the deepest frame table
};
