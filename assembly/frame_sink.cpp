#include "assembly/frame_sink.h"

#include "gif/gif_image.h"
#include "gif/gif_sub_image.h"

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

TGifStreamSink::TGifStreamSink(TStream& stream, TWorkerPool* workers, const TGifEncodeSettings& settings)
    : writer_(stream, settings, workers) {}
