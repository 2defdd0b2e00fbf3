#include "assembly/frame_sink.h"

#include <algorithm>

#include "gif/gif_image.h"
#include "gif/gif_item.h"
#include "gif/gif_sub_image.h"
#include "platform/little_endian.h"
#include "platform/stream.h"
#include "platform/worker_pool.h"

namespace {

// The logical screen grows to cover every frame (a frame keeps its bounds).
void CoverFrame(TGIFImage& image, const TGIFSubImage& frame) {
  const int right = frame.ImageLeft() + frame.ImageWidth();
  const int bottom = frame.ImageTop() + frame.ImageHeight();
  if (image.Width() < right) image.SetWidth(right);
  if (image.Height() < bottom) image.SetHeight(bottom);
}

}  // namespace

TAnimationSink::TAnimationSink() : animation_(std::make_unique<TGIFImage>()) {}
TAnimationSink::~TAnimationSink() = default;

void TAnimationSink::Add(std::unique_ptr<TGIFSubImage> frame) {
  TGIFSubImage* moved = frame.release();
  animation_->AddFrame(moved);  // the image's frame list owns it now
  CoverFrame(*animation_, *moved);
}

std::unique_ptr<TGIFImage> TAnimationSink::Take() {
  auto taken = std::move(animation_);
  animation_ = std::make_unique<TGIFImage>();
  return taken;
}

TGifStreamSink::TGifStreamSink(TStream& stream, TWorkerPool* workers, int lossy_level)
    : stream_(stream), workers_(workers), settings_(std::make_unique<TGIFImage>()) {
  settings_->LossyLevel = lossy_level;
}
TGifStreamSink::~TGifStreamSink() = default;

void TGifStreamSink::Add(std::unique_ptr<TGIFSubImage> frame) {
  const int right = frame->ImageLeft() + frame->ImageWidth();
  const int bottom = frame->ImageTop() + frame->ImageHeight();
  const int depth = frame->LocalColorMap->DepthBits();
  if (frames_ == 0) {
    // The header is the one an image holding just this frame writes.
    TGIFSubImage* first = frame.release();
    settings_->AddFrame(first);
    frame.reset(first);  // freeing it takes it out of the image again
    CoverFrame(*settings_, *first);
    header_position_ = stream_.Position();
    settings_->ScreenHeader->WriteTo(&stream_);
    width_ = settings_->Width();
    height_ = settings_->Height();
    depth_ = depth;
    header_flags_ = settings_->ScreenHeader->ScreenDescriptor.ScreenFlags;
  }
  // The frame is encoded whole into memory (the encoder hands out sub-blocks
  // of 256 bytes), then written in one go.
  // A later frame belongs to no image; the lossy coder reads its level from
  // the header's image, which no thread changes while frames are encoded.
  TGIFImage* lossy_owner = frames_ > 0 && settings_->LossyLevel > 0 ? settings_.get() : nullptr;
  auto encode = [frame = std::move(frame), lossy_owner] {
    auto bytes = std::make_unique<TMemoryStream>();
    if (lossy_owner == nullptr) {
      frame->WriteTo(bytes.get());
      return bytes;
    }
    frame->OwnerImage = lossy_owner;
    try {
      frame->WriteTo(bytes.get());
    } catch (...) {
      frame->OwnerImage = nullptr;  // it is not in the image's frame list
      throw;
    }
    frame->OwnerImage = nullptr;
    return bytes;
  };
  if (workers_ == nullptr || frames_ == 0) {  // the first frame still belongs to settings_
    std::promise<std::unique_ptr<TMemoryStream>> done;
    done.set_value(encode());
    encoding_.push_back(done.get_future());
  } else {
    encoding_.push_back(workers_->Run(std::move(encode)));
  }
  const size_t in_flight = workers_ ? static_cast<size_t>(workers_->Threads()) + 1 : 1;
  while (encoding_.size() >= in_flight) WriteOldest();
  ++frames_;
  width_ = std::max(width_, right);
  height_ = std::max(height_, bottom);
  depth_ = std::max(depth_, depth);
}

void TGifStreamSink::WriteOldest() {
  const std::unique_ptr<TMemoryStream> bytes = encoding_.front().get();
  encoding_.pop_front();
  stream_.WriteBuffer(bytes->Memory(), bytes->Size());
}

void TGifStreamSink::Finish() {
  while (!encoding_.empty()) WriteOldest();
  if (frames_ == 0) {
    settings_->SaveToStream(&stream_);
    return;
  }
  TGIFTrailer trailer(settings_.get());
  trailer.WriteTo(&stream_);
  // Without a global table the header's colour resolution and size bits both
  // follow the deepest frame table.
  const uint8_t flags = static_cast<uint8_t>((((depth_ - 1) * 16) & 0x70) | ((depth_ - 1) & 0x07));
  const bool grown = width_ != settings_->Width() || height_ != settings_->Height() ||
                     ((header_flags_ & 0x80) == 0 && flags != header_flags_);
  if (!grown) return;
  const int64_t end = stream_.Position();
  uint8_t screen[5];
  little_endian::PutU16(screen, static_cast<uint16_t>(width_));
  little_endian::PutU16(screen + 2, static_cast<uint16_t>(height_));
  screen[4] = (header_flags_ & 0x80) ? header_flags_ : flags;
  stream_.SetPosition(header_position_ + 6);
  stream_.WriteBuffer(screen, sizeof screen);
  stream_.SetPosition(end);
}
