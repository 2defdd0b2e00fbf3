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
    : stream_(stream), settings_(settings), workers_(workers) {}

TGifStreamWriter::~TGifStreamWriter() = default;

void TGifStreamWriter::Add(std::unique_ptr<TGIFSubImage> frame) {
  width_ = std::max(width_, frame->ImageLeft() + frame->ImageWidth());
  height_ = std::max(height_, frame->ImageTop() + frame->ImageHeight());
  depth_ = std::max(depth_, frame->LocalColorMap->DepthBits());
  version_ = std::max(version_, frame->RequiredVersion());
  if (frames_ == 0) {
    header_position_ = stream_.Position();
    WriteHeader(stream_, version_, width_, height_, depth_);
    written_version_ = version_;
    written_width_ = width_;
    written_height_ = height_;
    written_depth_ = depth_;
  }
  ++frames_;
  // Each frame is encoded whole into memory (the encoder hands out sub-blocks
  // of 256 bytes), then written in one go.
  auto encode = [frame = std::move(frame), settings = settings_] {
    auto bytes = std::make_unique<TMemoryStream>();
    frame->WriteTo(bytes.get(), settings);
    return bytes;
  };
  if (workers_ == nullptr) {
    std::promise<std::unique_ptr<TMemoryStream>> done;
    done.set_value(encode());
    encoding_.push_back(done.get_future());
  } else {
    encoding_.push_back(workers_->Run(std::move(encode)));
  }
  const size_t in_flight = workers_ ? static_cast<size_t>(workers_->Threads()) + 1 : 1;
  while (encoding_.size() >= in_flight) WriteOldest();
}

void TGifStreamWriter::WriteOldest() {
  const std::unique_ptr<TMemoryStream> bytes = encoding_.front().get();
  encoding_.pop_front();
  stream_.WriteBuffer(bytes->Memory(), bytes->Size());
}

void TGifStreamWriter::Finish() {
  if (frames_ == 0) throw GIFException(kMsgUnsupportedVersion);
  while (!encoding_.empty()) WriteOldest();
  TGIFTrailer trailer(nullptr);
  trailer.WriteTo(&stream_);
  if (version_ == written_version_ && width_ == written_width_ && height_ == written_height_ &&
      depth_ == written_depth_) {
    return;
  }
  const int64_t end = stream_.Position();
  stream_.SetPosition(header_position_);
  WriteHeader(stream_, version_, width_, height_, depth_);
  stream_.SetPosition(end);
}
