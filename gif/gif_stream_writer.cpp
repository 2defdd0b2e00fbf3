#include "gif/gif_stream_writer.h"

#include <algorithm>

#include "gif/gif_header.h"
#include "gif/gif_item.h"
#include "gif/gif_messages.h"
#include "gif/gif_sub_image.h"
#include "platform/gif_exception.h"
#include "platform/worker_pool.h"

namespace {

// The header of a file without a global table whose frames need `version`,
// cover a screen of width x height and have tables of at most `depth` bits.
void WriteHeader(TStream& stream, TGIFFormatVersion version, int width, int height, int depth) {
  TGIFScreenDescriptor screen;
  screen.LogicalWidth = static_cast<uint16_t>(width);
  screen.LogicalHeight = static_cast<uint16_t>(height);
  screen.ScreenFlags = ScreenFlagsWithoutTable(depth - 1, depth);
  WriteScreenHeader(&stream, version, screen);
}

}  // namespace

TGifStreamWriter::TGifStreamWriter(TStream& stream, const TGifEncodeSettings& settings, TWorkerPool* workers)
    : Stream(stream), Settings(settings), Workers(workers) {}

TGifStreamWriter::~TGifStreamWriter() = default;

void TGifStreamWriter::Cover(TGIFSubImage& frame) {
  Width = std::max(Width, frame.ImageLeft() + frame.ImageWidth());
  Height = std::max(Height, frame.ImageTop() + frame.ImageHeight());
  Depth = std::max(Depth, frame.LocalColorMap->DepthBits());
  Version = std::max(Version, frame.RequiredVersion());
  if (Frames == 0) {
    HeaderPosition = Stream.Position();
    WriteHeader(Stream, Version, Width, Height, Depth);
    WrittenVersion = Version;
    WrittenWidth = Width;
    WrittenHeight = Height;
    WrittenDepth = Depth;
  }
  ++Frames;
}

void TGifStreamWriter::Queue(std::future<std::unique_ptr<TMemoryStream>> bytes) {
  Encoding.push_back(std::move(bytes));
  const size_t in_flight = Workers ? static_cast<size_t>(Workers->Threads()) + 1 : 1;
  while (Encoding.size() >= in_flight) WriteOldest();
}

void TGifStreamWriter::Add(std::unique_ptr<TGIFSubImage> frame) {
  Cover(*frame);
  // Each frame is encoded whole into memory (the encoder hands out sub-blocks
  // of 256 bytes), then written in one go.
  auto encode = [frame = std::move(frame), settings = Settings] {
    auto bytes = std::make_unique<TMemoryStream>();
    frame->WriteTo(bytes.get(), settings);
    return bytes;
  };
  if (Workers == nullptr) {
    std::promise<std::unique_ptr<TMemoryStream>> done;
    done.set_value(encode());
    Queue(done.get_future());
  } else {
    Queue(Workers->Run(std::move(encode)));
  }
}

void TGifStreamWriter::Add(std::unique_ptr<TGIFSubImage> frame, std::unique_ptr<TMemoryStream> image_data) {
  if (!image_data || !TakesImageData()) {
    Add(std::move(frame));
    return;
  }
  // Nothing is left to code: the frame's blocks and its data are put
  // together here, in their turn behind the frames still being encoded.
  Cover(*frame);
  auto bytes = std::make_unique<TMemoryStream>();
  frame->WriteCodedTo(bytes.get(), image_data->Memory(), image_data->Size());
  std::promise<std::unique_ptr<TMemoryStream>> done;
  done.set_value(std::move(bytes));
  Queue(done.get_future());
}

void TGifStreamWriter::WriteOldest() {
  const std::unique_ptr<TMemoryStream> bytes = Encoding.front().get();
  Encoding.pop_front();
  Stream.WriteBuffer(bytes->Memory(), bytes->Size());
}

void TGifStreamWriter::Finish() {
  if (Frames == 0) throw GIFException(kMsgUnsupportedVersion);
  while (!Encoding.empty()) WriteOldest();
  TGIFTrailer trailer(nullptr);
  trailer.WriteTo(&Stream);
  if (Version == WrittenVersion && Width == WrittenWidth && Height == WrittenHeight &&
      Depth == WrittenDepth) {
    return;
  }
  const int64_t end = Stream.Position();
  Stream.SetPosition(HeaderPosition);
  WriteHeader(Stream, Version, Width, Height, Depth);
  Stream.SetPosition(end);
}
