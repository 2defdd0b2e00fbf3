// Frame rendering: a frame's colour indices to an 8-bit bitmap (the indices
// as they are, or dithered to the web palette) with a monochrome mask of its
// transparent pixels, and the frame's palette and pixel access.
//
// Rendering may run on a painter's thread (the next frame is rendered during
// the delay) through RenderQuietly, which touches only its own frame: what it
// needs of the image is asked for on the image's thread first.
#include <cstring>
#include <memory>

#include "colour/colour_lookup.h"
#include "colour/dib.h"
#include "colour/dither_engines.h"
#include "colour/palettes.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_messages.h"
#include "gif/gif_sub_image.h"
#include "platform/bitmap.h"
#include "platform/gif_exception.h"

namespace {

constexpr const char kMsgInvalidPixelCoordinates[] = "Invalid pixel coordinates";
constexpr const char kMsgImageIsEmpty[] = "Image is empty";

// Frames above this many pixels start as 1-bit bitmaps, so that no large
// bitmap of the display's depth exists before the picture is loaded.
constexpr int64_t kLargeFramePixels = 500000;

// Rows of a monochrome mask, word aligned, bit 7 of byte 0 the first pixel.
class MaskRows {
 public:
  MaskRows(int width, int height)
      : RowBytes(((width + 15) / 16) * 2), Rows(static_cast<size_t>(RowBytes) * height, 0) {}
  uint8_t* Row(int y) { return Rows.data() + static_cast<size_t>(y) * RowBytes; }
  int Stride() const { return RowBytes; }
  // Marks pixel x of a row as transparent.
  static void Mark(uint8_t* row, int x) { row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7)); }
  // A monochrome bitmap of width x height holding these rows.
  std::unique_ptr<TBitmap> MakeBitmap(int width, int height) {
    auto mask = std::make_unique<TBitmap>();
    mask->SetMonochrome(true);
    mask->SetSize(width, height);
    for (int y = 0; y < height; ++y)
      std::memcpy(mask->ScanLine(y), Row(y), static_cast<size_t>((width + 7) / 8));
    return mask;
  }

 private:
  int RowBytes;
  std::vector<uint8_t> Rows;
};

// Rounded row * 100 / height, as the progress reports count.
uint8_t RowPercent(int row, int height) {
  return static_cast<uint8_t>((static_cast<int64_t>(row) * 100 + height / 2) / height);
}

}  // namespace

HPALETTE TGIFSubImage::FramePalette() {
  if (HPALETTE own = OwnFramePalette(OwnerImage != nullptr && OwnerImage->UsesDitherPalette())) return own;
  return OwnerImage != nullptr ? OwnerImage->GetPalette() : nullptr;
}

HPALETTE TGIFSubImage::OwnFramePalette(bool dithered) {
  if (FrameBitmap) {
    if (HPALETTE own = FrameBitmap->GetPalette()) return own;
  }
  if (CachedFramePalette != nullptr) return CachedFramePalette;
  if (dithered) {
    CachedFramePalette = MakeWebPalette();
    return CachedFramePalette;
  }
  if (LocalColorMap->EntryCount > 0) {
    CachedFramePalette = LocalColorMap->CreatePaletteHandle();
    return CachedFramePalette;
  }
  return nullptr;
}

void TGIFSubImage::ReportRenderProgress(TProgressStage stage, uint8_t percent, bool redraw) {
  if (OwnerImage != nullptr && !RenderingQuietly)
    OwnerImage->Progress(this, stage, percent, redraw, TRect{}, kMsgRendering);
}

void TGIFSubImage::RenderQuietly(bool dithered, HPALETTE imagePalette) {
  if (FrameBitmap || IsEmptyFrame()) return;
  RenderingQuietly = true;
  struct Reset {
    bool& Flag;
    ~Reset() { Flag = false; }
  } reset{RenderingQuietly};
  HPALETTE palette = OwnFramePalette(dithered);
  if (palette == nullptr) palette = imagePalette;
  FrameBitmap = dithered ? RenderDitheredWith(palette) : RenderPlainWith(palette);
}

TBitmap* TGIFSubImage::RenderedBitmap() {
  if (FrameBitmap) return FrameBitmap.get();
  if (IsEmptyFrame()) return nullptr;
  try {
    ReportRenderProgress(psStarting, 0, false);
    bool failed = true;
    try {
      FrameBitmap = (OwnerImage != nullptr && OwnerImage->UsesDitherPalette()) ? RenderDithered() : RenderPlain();
      failed = false;
    } catch (...) {
      ReportRenderProgress(psEnding, 0, OwnerImage != nullptr && OwnerImage->PaletteModified());
      throw;
    }
    (void)failed;
    const bool paletteModified = OwnerImage != nullptr && OwnerImage->PaletteModified();
    ReportRenderProgress(psEnding, 100, paletteModified);
    if (paletteModified) OwnerImage->Changed(this);
  } catch (const EAbort&) {
    // A progress handler abandoned the rendering quietly.
  }
  return FrameBitmap.get();
}

// Decides whether this rendering builds the mask, and clears MaskPending
// either way: a rendering that finds no transparent pixel is not retried.
bool TGIFSubImage::TakeMaskDecision(uint8_t& transparentIndex) {
  const bool build = MaskPending && HasTransparency && !MaskBitmap && ControlExtension != nullptr;
  MaskPending = false;
  if (build) transparentIndex = ControlExtension->TransparentIndex();
  return build;
}

// The renderer answers, for each row, whether it marked a transparent pixel:
// rows(source indices, destination row, mask row or null).
template <class MakeRows>
std::unique_ptr<TBitmap> TGIFSubImage::RenderRows(HPALETTE palette, MakeRows makeRows) {
  const int width = ImageWidth(), height = ImageHeight();
  auto result = std::make_unique<TBitmap>();
  if (int64_t{width} * height > kLargeFramePixels) result->SetPixelFormat(pf1bit);
  if (IsEmptyFrame()) {
    result->SetWidth(width);
    result->SetHeight(height);
    result->SetPalette(palette);
    return result;
  }
  TDIBWriter writer(result.get(), pf8bit, width, height, palette);
  uint8_t transparent = 0;
  const bool buildMask = TakeMaskDecision(transparent);
  std::unique_ptr<MaskRows> mask = buildMask ? std::make_unique<MaskRows>(width, height) : nullptr;
  auto rows = makeRows(palette, buildMask, transparent);
  bool anyTransparent = false;
  for (int y = 0; y < height; ++y) {
    if (y % 32 == 0) ReportRenderProgress(psRunning, RowPercent(y, height), false);
    const uint8_t* src = Pixels.get() + static_cast<int64_t>(y) * width;
    if (rows(src, static_cast<uint8_t*>(writer.RowAddress(y)), mask ? mask->Row(y) : nullptr))
      anyTransparent = true;
  }
  if (anyTransparent) MaskBitmap = mask->MakeBitmap(width, height);
  writer.StoreIntoBitmap();
  return result;
}

std::unique_ptr<TBitmap> TGIFSubImage::RenderPlain() { return RenderPlainWith(FramePalette()); }

std::unique_ptr<TBitmap> TGIFSubImage::RenderPlainWith(HPALETTE palette) {
  const int width = ImageWidth();
  return RenderRows(palette, [width](HPALETTE, bool, uint8_t transparent) {
    return [width, transparent](const uint8_t* src, uint8_t* dst, uint8_t* bits) {
      std::memcpy(dst, src, static_cast<size_t>(width));
      bool anyTransparent = false;
      if (bits == nullptr) return anyTransparent;
      for (int x = 0; x < width; ++x) {
        if (src[x] == transparent) {
          MaskRows::Mark(bits, x);
          anyTransparent = true;
        }
      }
      return anyTransparent;
    };
  });
}

std::unique_ptr<TBitmap> TGIFSubImage::RenderDithered() { return RenderDitheredWith(FramePalette()); }

std::unique_ptr<TBitmap> TGIFSubImage::RenderDitheredWith(HPALETTE palette) {
  const int width = ImageWidth();
  return RenderRows(palette, [this, width](HPALETTE palette, bool masked, uint8_t transparent) {
    TGIFColorMap* colors = ActiveColorMap();
    uint8_t fill = 0;
    if (masked) {
      const TColor c = colors->EntryCount > 0 ? colors->ColorAt(transparent) : 0;
      const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
      // The web-palette entry nearest the transparent colour, plus one.
      fill = static_cast<uint8_t>(b / 51 + (6 * g + 25) / 51 + (36 * r + 25) / 51 + 1);
    }
    auto lookup = std::make_unique<TNetscapeColorLookup>(palette);
    auto ditherer = std::make_unique<TFloydSteinbergDitherer>(width, lookup.get());
    return [width, transparent, fill, entries = colors->EntryCount, table = colors->Entries.get(),
            lookup = std::move(lookup),
            ditherer = std::move(ditherer)](const uint8_t* src, uint8_t* dst, uint8_t* bits) {
      if (bits != nullptr) std::memset(dst, fill, static_cast<size_t>(width));
      bool anyTransparent = false;
      for (int x = ditherer->Column(); x >= 0 && x < width; x = ditherer->Column()) {
        const uint8_t index = src[x];
        if (bits != nullptr && index == transparent) {
          MaskRows::Mark(bits, x);
          anyTransparent = true;
          ditherer->StepColumn();
          continue;
        }
        // Indices beyond the table take its first colour (black without one).
        const uint8_t* rgb = entries > 0 ? table + 3 * (index < entries ? index : 0) : nullptr;
        uint8_t r = 0, g = 0, b = 0;
        dst[x] = ditherer->MapPixel(rgb ? rgb[0] : 0, rgb ? rgb[1] : 0, rgb ? rgb[2] : 0, r, g, b);
      }
      ditherer->EndRow();
      return anyTransparent;
    };
  });
}

bool TGIFSubImage::HasTransparencyMask() {
  if (MaskPending && HasTransparency) {
    DiscardBitmap();
    RenderedBitmap();
  }
  return MaskBitmap != nullptr;
}

uint8_t* TGIFSubImage::IndexRow(int y) {
  if (y < 0 || y > ImageHeight() - 1) throw GIFException(kMsgInvalidPixelCoordinates);
  if (!Pixels) AllocatePixels();
  if (PixelsSize == 0) throw GIFException(kMsgImageIsEmpty);
  return Pixels.get() + static_cast<int64_t>(y) * ImageWidth();
}

uint8_t TGIFSubImage::IndexAt(int x, int y) {
  if (x < 0 || x > ImageWidth() - 1) throw GIFException(kMsgInvalidPixelCoordinates);
  return IndexRow(y)[x];
}

void TGIFSubImage::AssignTo(TPersistent* dest) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
    bitmap->Assign(RenderedBitmap());
    return;
  }
  TGIFItem::AssignTo(dest);
}
