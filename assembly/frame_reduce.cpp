#include "assembly/frame_reduce.h"

#include <cstring>

#include "assembly/frame_caption.h"
#include "assembly/option_text.h"
#include "capture/frame_files.h"
#include "colour/reduce_colors.h"
#include "gif/gif_sub_image.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/gif_exception.h"
#include "platform/resample.h"

namespace {

bool AnyCrop(const TFrameOptions& o) {
  return o.crop_left > 0 || o.crop_right > 0 || o.crop_top > 0 || o.crop_bottom > 0;
}

struct TBlock {
  int left, top, width, height;
};

// Where the cropped picture lies in `picture`. Where the crop is not a plain
// block of the picture (a frame of another size than the reference, a
// negative crop value) the picture itself is cropped the long way.
TBlock CropBlock(TBitmap& picture, const TFrameOptions& o) {
  if (AnyCrop(o)) {
    const int width = o.reference_width - o.crop_left - o.crop_right;
    const int height = o.reference_height - o.crop_top - o.crop_bottom;
    const bool plain_block = o.crop_left >= 0 && o.crop_right >= 0 && o.crop_top >= 0 && o.crop_bottom >= 0 &&
                             picture.Width() - o.crop_left - o.crop_right == width &&
                             picture.Height() - o.crop_top - o.crop_bottom == height;
    if (width > 0 && height > 0 && plain_block) return {o.crop_left, o.crop_top, width, height};
    CropFrame(picture, o);  // raises when the crop leaves nothing
  }
  return {0, 0, picture.Width(), picture.Height()};
}

// A bitmap of its own holding `view`'s pixels.
void CopyInto(const TPixelView& view, TBitmap& target) {
  TBitmap copy(view.width, view.height, pf24bit);
  const TMutablePixelView out = copy.MutableView();
  for (int y = 0; y < view.height; ++y) std::memcpy(out.Row(y), view.Row(y), size_t(view.width) * 3);
  target.Assign(&copy);
}

void Reduce(const TPixelView& picture, const TFrameOptions& options, TGIFSubImage& frame) {
  frame.Descriptor.ImageWidth = static_cast<uint16_t>(picture.width);
  frame.Descriptor.ImageHeight = static_cast<uint16_t>(picture.height);
  frame.PixelsSize = int64_t(picture.width) * picture.height;
  frame.Pixels.reset(new uint8_t[size_t(frame.PixelsSize)]);  // every byte is written below
  // "Best Quality" keeps one entry free, so that any frame drawn over the one
  // before can leave a pixel showing what is under it.
  const int colours = options.smaller_size ? 0 : kBestQualityColours;
  if (!frame.ReduceViewIntoPixels(picture, options.grayscale ? crGray256 : crOptimized,
                                  options.floyd_steinberg ? dtFloydSteinberg : dtNearest, 8, colours)) {
    throw GIFException("The frame could not be reduced to 256 colours");
  }
}

}  // namespace

void TreatFramePicture(const TFramePicture& source, const TFrameOptions& options, TTreatedFrame& out) {
  TBitmap& picture = out.decoded;
  TBitmap& treated = out.treated;
  if (source.picture) {
    picture.Assign(source.picture.get());  // shares the pixels
  } else {
    ReadFrameFile(source.file_name, picture);
  }
  const TBlock block = CropBlock(picture, options);
  TPixelView view = picture.View().SubView(block.left, block.top, block.width, block.height);

  if (const auto size = ResampledSize(view.width, view.height, options)) {
    treated.SetPixelFormat(pf24bit);
    treated.SetSize(size->first, size->second);
    ResampleAreaAverage(view, treated.MutableView());
    view = treated.View();
  }
  if (!options.round_corners && options.caption.text.empty()) {
    out.view = view;
    return;
  }
  // Painting needs pixels of the frame's own: a shared picture is copied here.
  TMutablePixelView canvas;
  if (options.round_corners) {
    // The corners are painted on a picture of the frame's own size.
    if (treated.Empty() && block.width == picture.Width() && block.height == picture.Height()) {
      RoundFrameCorners(picture);
      canvas = picture.MutableView();
    } else {
      if (treated.Empty()) CopyInto(view, treated);
      RoundFrameCorners(treated);
      canvas = treated.MutableView();
    }
  } else if (!treated.Empty()) {
    canvas = treated.MutableView();
  } else {
    canvas = picture.MutableView().SubView(block.left, block.top, block.width, block.height);
  }
  DrawCaption(canvas, options.caption);
  out.view = AsConst(canvas);
}

std::unique_ptr<TGIFSubImage> ReduceView(TPixelView picture, const TFrameOptions& options) {
  auto frame = std::make_unique<TGIFSubImage>(nullptr);
  Reduce(picture, options, *frame);
  return frame;
}

TReducedFrame ReduceFramePicture(const TFramePicture& source, const TFrameOptions& options) {
  TReducedFrame reduced;
  reduced.source = std::make_unique<TTreatedFrame>();
  TreatFramePicture(source, options, *reduced.source);
  reduced.frame = ReduceView(reduced.source->view, options);
  return reduced;
}
