#include "colour/reduce_colors.h"

#include <optional>

#include "colour/colour_lookup.h"
#include "colour/dib.h"
#include "colour/dither_engines.h"
#include "colour/palettes.h"
#include "colour/screen_areas.h"
#include "platform/gdi.h"
#include "platform/gif_exception.h"

namespace {

// Nothing for an ordinal outside the enumeration.
// `colours`: the most crOptimized may have (0: 2^bits).
// `alongside`: reads each row in the walk that fits a table to the picture,
// where the method makes one.
std::optional<TPaletteColours> MethodColours(TReductionMethod method, TDIB& reader, int32_t bits,
                                             const TPaletteColours& given, int32_t colours,
                                             TPictureRowReader* alongside) {
  switch (method) {
    case crSystem20:
      return SystemColours();
    case crSystemHalftone:
      return SystemHalftoneColours();
    case crSystemGray4:
      return SystemGray4Colours();
    case crBlackWhite:
      return BlackWhiteColours();
    case crGray256:
      return GrayColours();
    case crWebSafe216:
      return WebColours();
    case crOptimized:
      // 2^bits entries must fit a 256-entry colour table.
      if (bits < 1 || bits > 8) throw GIFException("Color bits must be 1 to 8");
      return OptimalColours(reader, colours > 0 && colours < (1 << bits) ? colours : 1 << bits, 8, false,
                            alongside);
    case crOptimizedWithSystem:
      return OptimalColours(reader, 256, 8, true, alongside);
    case crGivenPalette:
      return given;
    default:
      return std::nullopt;
  }
}

std::unique_ptr<TColorLookup> MakeLookup(TReductionMethod method, const TPaletteColours& palette) {
  switch (method) {
    case crBlackWhite:
      return std::make_unique<TMonochromeLookup>(palette);
    case crGray256:
      return std::make_unique<TGrayScaleLookup>(palette);
    case crWebSafe216:
      return std::make_unique<TNetscapeColorLookup>(palette);
    default:
      return std::make_unique<TFastColorLookup>(palette);
  }
}

// Whether the method fits its table to the picture.
bool FitsThePicture(TReductionMethod method) {
  return method == crOptimized || method == crOptimizedWithSystem;
}

// Null for an ordinal outside the enumeration. `fitted`: the table was fitted
// to the picture (Floyd-Steinberg then limits the errors it spreads).
std::unique_ptr<TDitherEngine> MakeEngine(TDitherMethod dither, int32_t width,
                                          TColorLookup* lookup, bool fitted) {
  switch (dither) {
    case dtNearest:
      return std::make_unique<TDitherEngine>(width, lookup);
    case dtFloydSteinberg:
      return std::make_unique<TFloydSteinbergDitherer>(
          width, lookup, TFloydSteinbergDitherer::kDeadZone,
          fitted ? TFloydSteinbergDitherer::kFittedErrorLimit : TFloydSteinbergDitherer::kWholeErrors);
    case dtStucki:
      return std::make_unique<TStuckiDitherer>(width, lookup);
    case dtSierra:
      return std::make_unique<TSierraDitherer>(width, lookup);
    case dtJarvisJudiceNinke:
      return std::make_unique<TJaJuNiDitherer>(width, lookup);
    case dtStevensonArce:
      return std::make_unique<TSteveArcheDitherer>(width, lookup);
    case dtBurkes:
      return std::make_unique<TBurkesDitherer>(width, lookup);
    default:
      return nullptr;
  }
}

// Floyd-Steinberg leaves the screen-like areas of the picture (flat colour,
// text) undithered and dithers the rest; the other methods serve every pixel
// alike. The areas are scanned inside the walk that fits the table to the
// picture where the method has one, else in a walk of their own.
class TPlainAreasScan final : public TPictureRowReader {
 public:
  TPlainAreasScan(TDitherMethod dither, const TPixelView& picture)
      : wanted_(dither == dtFloydSteinberg), picture_(picture) {
    if (wanted_) areas_.Begin(picture);
  }

  // What reads the rows alongside the palette's walk: null when no scan is wanted.
  TPictureRowReader* Alongside() { return wanted_ ? this : nullptr; }
  void ReadRow(int32_t row) override {
    areas_.ScanRow(row);
    ++rows_;
  }

  // The engine to tell of each row's undithered pixels, or null when there
  // are none; the rows not read alongside are scanned now.
  TFloydSteinbergDitherer* Finish(TDitherEngine& engine) {
    if (!wanted_) return nullptr;
    const bool any = rows_ > 0 ? areas_.Judge() : areas_.Scan(picture_);
    return any ? static_cast<TFloydSteinbergDitherer*>(&engine) : nullptr;
  }
  const uint8_t* Row(int y) { return areas_.Row(y); }

 private:
  bool wanted_;
  TPixelView picture_;
  TScreenAreas areas_;
  int32_t rows_ = 0;
};

// Deletes a palette handle made here.
struct PaletteHolder {
  HPALETTE Handle = nullptr;
  ~PaletteHolder() {
    if (Handle) DeleteObject(Handle);
  }
};

}  // namespace

std::unique_ptr<TBitmap> ReduceBitmapColors(TBitmap* bitmap, TReductionMethod method,
                                            TDitherMethod dither, int32_t bits,
                                            HPALETTE palette) {
  auto result = std::make_unique<TBitmap>();
  if (method == crKeepTrueColor) {
    result->Assign(bitmap);
    result->SetPixelFormat(pf24bit);
    return result;
  }

  // Destroyed in reverse order: lookup, engine, writer (which stores the
  // picture into the result), reader, then the palette handle.
  PaletteHolder methodPalette;
  TDIBReader reader(bitmap, pf24bit);
  std::unique_ptr<TDIBWriter> writer;
  std::unique_ptr<TDitherEngine> engine;
  std::unique_ptr<TColorLookup> lookup;

  // The reader's rows lie one stride apart: the scan reads them as a view.
  const auto* top = reader.Height() > 0 ? static_cast<const uint8_t*>(reader.RowAddress(0)) : nullptr;
  const ptrdiff_t stride = reader.Height() > 1 ? static_cast<const uint8_t*>(reader.RowAddress(1)) - top
                                               : ptrdiff_t(reader.Width()) * 3;
  TPlainAreasScan areas(dither, {TPixelLayout::Bgr24, reader.Width(), reader.Height(), stride, top});
  const std::optional<TPaletteColours> colours =
      MethodColours(method, reader, bits, ColoursOf(palette), 0, areas.Alongside());
  if (!colours) return result;
  lookup = MakeLookup(method, *colours);
  if (lookup->ColorCount == 0) return result;
  const int32_t width = reader.Width();
  const int32_t height = reader.Height();
  engine = MakeEngine(dither, width, lookup.get(), FitsThePicture(method));
  if (!engine) return result;
  methodPalette.Handle = CreatePaletteOf(*colours);
  writer = std::make_unique<TDIBWriter>(result.get(), pf8bit, width, height, methodPalette.Handle);

  TFloydSteinbergDitherer* const plain = areas.Finish(*engine);
  for (int32_t row = 0; row < height; ++row) {
    const auto* source = static_cast<const uint8_t*>(reader.RowAddress(row));
    auto* indices = static_cast<uint8_t*>(writer->RowAddress(row));
    if (plain) plain->SetPlainPixels(areas.Row(row));
    engine->MapRow(source, indices);
    engine->EndRow();
  }
  writer->StoreIntoBitmap();
  return result;
}

namespace {

// Rows of a view as the quantizer reads them.
class TViewRows final : public TDIB {
 public:
  explicit TViewRows(const TPixelView& view) : TDIB(nullptr, pf24bit), view_(view) {
    FWidth = view.width;
    FHeight = view.height;
  }
  void* RowAddress(int32_t row) override { return const_cast<uint8_t*>(view_.Row(row)); }

 private:
  TPixelView view_;
};

}  // namespace

bool ReduceViewColors(const TPixelView& source, TReductionMethod method, TDitherMethod dither,
                      int32_t bits, const TPaletteColours* given, const TMutablePixelView& indices,
                      TPaletteColours& colors, TReducedRowObserver* observer, int32_t optimized_colours) {
  if (source.layout != TPixelLayout::Bgr24 || indices.layout != TPixelLayout::Indexed8 ||
      indices.width != source.width || indices.height != source.height) {
    return false;
  }
  if (source.Empty()) throw GIFException("Invalid image dimensions");
  if (method == crKeepTrueColor) return false;

  TViewRows reader(source);
  TPlainAreasScan areas(dither, source);
  const std::optional<TPaletteColours> method_colours = MethodColours(
      method, reader, bits, given ? *given : TPaletteColours{}, optimized_colours, areas.Alongside());
  if (!method_colours) return false;
  const std::unique_ptr<TColorLookup> lookup = MakeLookup(method, *method_colours);
  if (lookup->ColorCount == 0) return false;
  const std::unique_ptr<TDitherEngine> engine = MakeEngine(dither, source.width, lookup.get(), FitsThePicture(method));
  if (!engine) return false;

  colors = *method_colours;
  TFloydSteinbergDitherer* const plain = areas.Finish(*engine);
  for (int32_t row = 0; row < source.height; ++row) {
    uint8_t* out = indices.Row(row);
    if (plain) plain->SetPlainPixels(areas.Row(row));
    engine->MapRow(source.Row(row), out);
    engine->EndRow();
    if (observer) observer->RowDone(row, out);
  }
  return true;
}
