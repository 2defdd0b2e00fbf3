// Frame import over views: an indexed view's rows and palette copied into the
// frame in one pass, and a true-colour view reduced straight into the frame's
// own index rows, with no bitmap in between. The build reduces its frames
// through the same ReduceViewIntoPixels.
#include <cstring>

#include "colour/reduce_colors.h"
#include "gif/gif_image.h"
#include "gif/gif_messages.h"
#include "gif/gif_sub_image.h"

namespace {

// Calls back as the reduction finishes each row.
template <class OnRow>
class TRowCallback final : public TReducedRowObserver {
 public:
  explicit TRowCallback(OnRow onRow) : Handler(onRow) {}
  void RowDone(int32_t row, const uint8_t*) override { Handler(row); }

 private:
  OnRow Handler;
};

}  // namespace

uint8_t TGIFSubImage::ImportRowPercent(int row, int height) {
  return static_cast<uint8_t>((static_cast<int64_t>(row) * 100 + height / 2) / height);
}

bool TGIFSubImage::ImportIndexedView(const TPixelView& view) {
  if (view.layout != TPixelLayout::Indexed8) return false;
  ResetFrame();
  if (view.Empty()) return true;
  SetFrameBounds(ImageLeft(), ImageTop(), view.width, view.height);
  ReportImportProgress(psStarting, 0, false);
  try {
    CopyIndexedRows(view);
  } catch (...) {
    ReportImportProgress(psEnding, 0, OwnerImage != nullptr && OwnerImage->PaletteModified());
    throw;
  }
  ReportImportProgress(psEnding, 100, OwnerImage != nullptr && OwnerImage->PaletteModified());
  return true;
}

void TGIFSubImage::CopyIndexedRows(const TPixelView& view) {
  TRGBQuad table[TGIFColorMap::kMaxEntries];
  const int count = view.palette != nullptr ? std::min(view.palette_size, TGIFColorMap::kMaxEntries) : 0;
  for (int i = 0; i < count; ++i) {
    const uint32_t rgb = view.palette[i];
    table[i] = TRGBQuad{uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0};
  }
  LocalColorMap->ImportFromRGBQuads(table, count);
  const int width = ImageWidth(), height = ImageHeight();
  for (int y = 0; y < height; ++y) {
    if (y % 32 == 0) ReportImportProgress(psRunning, ImportRowPercent(y, height), false);
    std::memcpy(Pixels.get() + static_cast<int64_t>(y) * width, view.Row(y), static_cast<size_t>(width));
  }
}

bool TGIFSubImage::ReduceViewIntoPixels(const TPixelView& source, TReductionMethod method, TDitherMethod dither,
                                        int bits, int optimizedColours, TReducedRowObserver* observer) {
  const TMutablePixelView indices{TPixelLayout::Indexed8, ImageWidth(), ImageHeight(), ImageWidth(), Pixels.get()};
  TPaletteColours colours;
  if (!ReduceViewColors(source, method, dither, bits, nullptr, indices, colours, observer, optimizedColours)) {
    return false;
  }
  LocalColorMap->ImportColours(colours, TGIFColorMap::kMaxEntries);
  return true;
}

bool TGIFSubImage::ReduceIntoPixels(const TPixelView& source, TReductionMethod method, TDitherMethod dither,
                                    int bits, bool& started) {
  const int height = ImageHeight();
  // Progress starts with the first row written, so that a reduction refused or
  // failing before any row reports nothing, as the bitmap road does.
  TRowCallback progress([this, height, &started](int32_t row) {
    if (row == 0) {
      ReportImportProgress(psStarting, 0, false);
      started = true;
    }
    if (row % 32 == 0) ReportImportProgress(psRunning, ImportRowPercent(row, height), false);
  });
  return ReduceViewIntoPixels(source, method, dither, bits, 0, &progress);
}
