#include "colour/reduce_colors.h"

#include "colour/colour_lookup.h"
#include "colour/dib.h"
#include "colour/dither_engines.h"
#include "colour/palettes.h"
#include "colour/screen_areas.h"
#include "platform/gdi.h"
#include "platform/gif_exception.h"

namespace {

// Null for an ordinal outside the enumeration.
// `colours`: the most crOptimized may have (0: 2^bits).
HPALETTE MakeMethodPalette(TReductionMethod method, TDIB& reader, int32_t bits, HPALETTE given,
                           int32_t colours = 0) {
  switch (method) {
    case crSystem20:
      return static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    case crSystemHalftone:
      return MakeSystemHalftonePalette();
    case crSystemGray4:
      return MakeSystemGray4Palette();
    case crBlackWhite:
      return MakeBlackWhitePalette();
    case crGray256:
      return MakeGrayPalette();
    case crWebSafe216:
      return MakeWebPalette();
    case crOptimized:
      // 2^bits entries must fit a 256-entry colour table.
      if (bits < 1 || bits > 8) throw GIFException("Color bits must be 1 to 8");
      return BuildOptimalPalette(reader, colours > 0 && colours < (1 << bits) ? colours : 1 << bits, 8, false);
    case crOptimizedWithSystem:
      return BuildOptimalPalette(reader, 256, 8, true);
    case crGivenPalette:
      return given ? CopyPalette(given) : nullptr;
    default:
      return nullptr;
  }
}

std::unique_ptr<TColorLookup> MakeLookup(TReductionMethod method, HPALETTE palette) {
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
// alike. Fills `areas` for the picture; returns the engine to tell of each
// row's undithered pixels, or null when there are none.
TFloydSteinbergDitherer* ScanPlainAreas(TDitherMethod dither, TDitherEngine& engine,
                                        const TPixelView& picture, TScreenAreas& areas) {
  if (dither != dtFloydSteinberg || !areas.Scan(picture)) return nullptr;
  return static_cast<TFloydSteinbergDitherer*>(&engine);
}

struct PaletteHolder {
  HPALETTE Handle = nullptr;
  ~PaletteHolder() {
    if (Handle) DeleteObject(Handle);  // the stock palette ignores this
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
  // picture into the result), reader, then the palette.
  PaletteHolder methodPalette;
  TDIBReader reader(bitmap, pf24bit);
  std::unique_ptr<TDIBWriter> writer;
  std::unique_ptr<TDitherEngine> engine;
  std::unique_ptr<TColorLookup> lookup;

  methodPalette.Handle = MakeMethodPalette(method, reader, bits, palette);
  if (!methodPalette.Handle) return result;
  lookup = MakeLookup(method, methodPalette.Handle);
  if (lookup->ColorCount == 0) return result;
  const int32_t width = reader.Width();
  const int32_t height = reader.Height();
  engine = MakeEngine(dither, width, lookup.get(), FitsThePicture(method));
  if (!engine) return result;
  writer = std::make_unique<TDIBWriter>(result.get(), pf8bit, width, height,
                                        methodPalette.Handle);

  const auto* top = static_cast<const uint8_t*>(reader.RowAddress(0));
  const ptrdiff_t stride =
      height > 1 ? static_cast<const uint8_t*>(reader.RowAddress(1)) - top : ptrdiff_t(width) * 3;
  TScreenAreas areas;
  TFloydSteinbergDitherer* const plain =
      ScanPlainAreas(dither, *engine, {TPixelLayout::Bgr24, width, height, stride, top}, areas);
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
  explicit TViewRows(const TPixelView& view) : TDIB(nullptr, pf24bit), FView(view) {
    FWidth = view.width;
    FHeight = view.height;
  }
  void* RowAddress(int32_t row) override { return const_cast<uint8_t*>(FView.Row(row)); }

 private:
  TPixelView FView;
};

}  // namespace

bool ReduceViewColors(const TPixelView& source, TReductionMethod method, TDitherMethod dither,
                      int32_t bits, HPALETTE palette, const TMutablePixelView& indices,
                      TPaletteColours& colors, TReducedRowObserver* observer, int32_t optimized_colours) {
  if (source.layout != TPixelLayout::Bgr24 || indices.layout != TPixelLayout::Indexed8 ||
      indices.width != source.width || indices.height != source.height) {
    return false;
  }
  if (source.Empty()) throw GIFException("Invalid image dimensions");
  if (method == crKeepTrueColor) return false;

  TViewRows reader(source);
  PaletteHolder methodPalette;
  methodPalette.Handle = MakeMethodPalette(method, reader, bits, palette, optimized_colours);
  if (!methodPalette.Handle) return false;
  const std::unique_ptr<TColorLookup> lookup = MakeLookup(method, methodPalette.Handle);
  if (lookup->ColorCount == 0) return false;
  const std::unique_ptr<TDitherEngine> engine = MakeEngine(dither, source.width, lookup.get(), FitsThePicture(method));
  if (!engine) return false;

  colors.Count = int(GetPaletteEntries(methodPalette.Handle, 0, 256, colors.Entries.data()));
  TScreenAreas areas;
  TFloydSteinbergDitherer* const plain = ScanPlainAreas(dither, *engine, source, areas);
  for (int32_t row = 0; row < source.height; ++row) {
    uint8_t* out = indices.Row(row);
    if (plain) plain->SetPlainPixels(areas.Row(row));
    engine->MapRow(source.Row(row), out);
    engine->EndRow();
    if (observer) observer->RowDone(row, out);
  }
  return true;
}
