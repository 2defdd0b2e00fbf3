// Frame import: a bitmap of any pixel format, an icon, a metafile or any
// other graphic becomes the frame's colour indices and colour table, its
// colours reduced first when it has more than 8 bits a pixel; transparent or
// masked pixels become one extra colour index named by a graphic control
// extension. Runs in the caller's thread; progress goes to the owning image.
#include <cstring>
#include <memory>

#include "colour/dib.h"
#include "colour/reduce_colors.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_messages.h"
#include "gif/gif_sub_image.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/icon.h"
#include "platform/metafile.h"

namespace {

bool IsIndexed(TPixelFormat format) { return format == pf1bit || format == pf4bit || format == pf8bit; }

// Draws the graphic at its own size onto a 24-bit bitmap.
void RenderToBitmap(TBitmap& bitmap, TGraphic* graphic) {
  bitmap.SetHeight(graphic->Height());
  bitmap.SetWidth(graphic->Width());
  bitmap.SetPixelFormat(pf24bit);
  bitmap.Canvas()->Draw(0, 0, graphic);
}

// A 24-bit picture of the metafile's size painted on a ground colour.
void PaintMetafileOn(TBitmap& bitmap, TMetafile* metafile, TColor ground) {
  bitmap.SetWidth(metafile->Width());
  bitmap.SetHeight(metafile->Height());
  bitmap.SetPixelFormat(pf24bit);
  TCanvas* canvas = bitmap.Canvas();
  canvas->Brush.Color = ground;
  canvas->Brush.Style = bsSolid;
  canvas->FillRect(canvas->ClipRect());
  canvas->Draw(0, 0, metafile);
}

// The 8-bit bitmap's rows as a view, its colour table copied into `palette`.
TPixelView IndexedView(const TBitmap& bitmap, uint32_t (&palette)[TGIFColorMap::kMaxEntries]) {
  TPixelView view = bitmap.View();
  const std::vector<TPaletteEntry>& table = bitmap.ColorTable();
  view.palette_size = static_cast<int>(std::min<size_t>(table.size(), TGIFColorMap::kMaxEntries));
  for (int i = 0; i < view.palette_size; ++i) {
    palette[i] = uint32_t{table[i].peRed} << 16 | uint32_t{table[i].peGreen} << 8 | table[i].peBlue;
  }
  view.palette = palette;
  return view;
}

}  // namespace

void TGIFSubImage::ReportImportProgress(TProgressStage stage, uint8_t percent, bool redraw) {
  if (OwnerImage != nullptr) OwnerImage->Progress(this, stage, percent, redraw, TRect{}, kMsgConverting);
}

void TGIFSubImage::ImportBitmap(TBitmap* bitmap) {
  ResetFrame();
  if (bitmap->Empty()) return;
  const TReductionMethod method = OwnerImage != nullptr ? OwnerImage->ReductionMethod : GIFDefaultReductionMethod;
  const TDitherMethod dither = OwnerImage != nullptr ? OwnerImage->DitherMethod : GIFDefaultDitherMethod;
  const int bits = OwnerImage != nullptr ? OwnerImage->QuantizeBits : GIFDefaultQuantizeBits;
  // 8-bit and 24-bit pictures go straight into the frame's rows; other
  // formats, and true colour kept as it is, through a bitmap of their own.
  SetImageWidth(bitmap->Width());
  SetImageHeight(bitmap->Height());
  bool started = false;
  try {
    const TPixelFormat format = bitmap->PixelFormat();
    if (format == pf8bit) {
      uint32_t palette[TGIFColorMap::kMaxEntries];
      ReportImportProgress(psStarting, 0, false);
      started = true;
      CopyIndexedRows(IndexedView(*bitmap, palette));
    } else if (format != pf24bit || !ReduceIntoPixels(bitmap->View(), method, dither, bits, started)) {
      ImportThroughBitmap(bitmap, method, dither, bits, started);
    }
    if (bitmap->GetTransparent()) ApplyMaskHandle(bitmap->MaskHandle());
  } catch (...) {
    if (started) ReportImportProgress(psEnding, 0, OwnerImage != nullptr && OwnerImage->PaletteModified());
    throw;
  }
  ReportImportProgress(psEnding, 100, OwnerImage != nullptr && OwnerImage->PaletteModified());
}

void TGIFSubImage::ImportThroughBitmap(TBitmap* bitmap, TReductionMethod method, TDitherMethod dither, int bits,
                                       bool& started) {
  if (IsIndexed(bitmap->PixelFormat())) {
    FrameBitmap = std::make_unique<TBitmap>();
    FrameBitmap->Assign(bitmap);
  } else {
    FrameBitmap = ReduceBitmapColors(bitmap, method, dither, bits, nullptr);
  }
  AllocatePixels();
  ReportImportProgress(psStarting, 0, false);
  started = true;
  const TPixelFormat format = IsIndexed(FrameBitmap->PixelFormat()) ? FrameBitmap->PixelFormat() : pf24bit;
  TDIBReader reader(FrameBitmap.get(), format);
  switch (format) {
    case pf1bit: ImportIndexed1(reader); break;
    case pf4bit: ImportIndexed4(reader); break;
    case pf8bit: ImportIndexed8(reader); break;
    default: ImportTrueColor(reader); break;
  }
}

void TGIFSubImage::ImportIndexed8(TDIBReader& reader) {
  if (FrameBitmap->HandleType() == bmDIB)
    LocalColorMap->ImportFromDIBSection(FrameBitmap->Canvas()->Handle());
  else
    LocalColorMap->ImportFromPalette(FrameBitmap->GetPalette());
  const int width = ImageWidth(), height = ImageHeight();
  for (int y = 0; y < height; ++y) {
    if (y % 32 == 0) ReportImportProgress(psRunning, ImportRowPercent(y, height), false);
    std::memcpy(Pixels.get() + static_cast<int64_t>(y) * width, reader.RowAddress(y), static_cast<size_t>(width));
  }
}

template <int Bits>
void TGIFSubImage::ImportPacked(TDIBReader& reader) {
  constexpr int kPerByte = 8 / Bits;
  constexpr int kMask = (1 << Bits) - 1;
  LocalColorMap->ImportFromPalette(FrameBitmap->GetPalette());
  const int width = ImageWidth(), height = ImageHeight();
  for (int y = 0; y < height; ++y) {
    if (y % 32 == 0) ReportImportProgress(psRunning, ImportRowPercent(y, height), false);
    const auto* src = static_cast<const uint8_t*>(reader.RowAddress(y));
    uint8_t* dst = Pixels.get() + static_cast<int64_t>(y) * width;
    for (int x = 0; x < width; ++x)
      dst[x] = (src[x / kPerByte] >> ((kPerByte - 1 - x % kPerByte) * Bits)) & kMask;
  }
}

void TGIFSubImage::ImportIndexed4(TDIBReader& reader) {
  ImportPacked<4>(reader);
}

void TGIFSubImage::ImportIndexed1(TDIBReader& reader) {
  ImportPacked<1>(reader);
}

// True-colour pixels take their colour's index in the local table, which
// grows in order of first appearance ("Color table overflow" past 256). A
// ring of the 8 colours met last spares the table search for runs and
// small repeats.
void TGIFSubImage::ImportTrueColor(TDIBReader& reader) {
  LocalColorMap->EmptyMap();
  struct Slot {
    uint32_t Color;
    int Index;
  };
  Slot ring[8];
  for (Slot& slot : ring) slot = {0, -1};
  int current = 0;
  const int width = ImageWidth(), height = ImageHeight();
  for (int y = 0; y < height; ++y) {
    if (y % 32 == 0) ReportImportProgress(psRunning, ImportRowPercent(y, height), false);
    const auto* src = static_cast<const uint8_t*>(reader.RowAddress(y));
    uint8_t* dst = Pixels.get() + static_cast<int64_t>(y) * width;
    for (int x = 0; x < width; ++x, src += 3) {
      // Blue in the low byte: the table holds the entries blue first until
      // the exchange below.
      const uint32_t color = src[0] | (uint32_t{src[1]} << 8) | (uint32_t{src[2]} << 16);
      int index = -1;
      for (int step = 0, slot = current; step < 8; ++step, slot = (slot + 7) & 7) {
        if (ring[slot].Index < 0) break;
        if (ring[slot].Color == color) {
          index = ring[slot].Index;
          current = slot;
          break;
        }
      }
      if (index < 0) {
        index = LocalColorMap->FindOrAppendColor(color);
        current = (current + 1) & 7;
        ring[current] = {color, index};
      }
      dst[x] = static_cast<uint8_t>(index);
    }
  }
  uint8_t* entries = LocalColorMap->Entries.get();
  for (int i = 0; i < LocalColorMap->EntryCount; ++i) std::swap(entries[3 * i], entries[3 * i + 2]);
}

void TGIFSubImage::ApplyMask(TBitmap* mask) {
  // The rendering made on import shows the pixels before the reordering and
  // the mask below: it is made again when next asked for.
  DiscardBitmap();
  DiscardMask();
  LocalColorMap->OptimizeOrder();
  if (LocalColorMap->EntryCount == 0 || LocalColorMap->EntryCount == TGIFColorMap::kMaxEntries) return;
  const int transparent = LocalColorMap->AppendColor(0x000000);
  const int width = ImageWidth(), height = ImageHeight();
  bool any = false;
  {
    TDIBReader reader(mask, pf8bit);
    const int rows = std::min(height, reader.Height());
    const int columns = std::min(width, reader.Width());
    for (int y = 0; y < rows; ++y) {
      const auto* src = static_cast<const uint8_t*>(reader.RowAddress(y));
      uint8_t* dst = Pixels.get() + static_cast<int64_t>(y) * width;
      for (int x = 0; x < columns; ++x) {
        if (src[x] != 0) {
          dst[x] = static_cast<uint8_t>(transparent);
          any = true;
        }
      }
    }
  }
  if (!any) {
    LocalColorMap->RemoveColor(transparent);
    return;
  }
  auto* control = new TGIFGraphicControlExtension(this);
  control->SetTransparentFlag(true);
  control->SetTransparentIndex(transparent);
  ExtensionBlocks->Append(control);
}

void TGIFSubImage::ApplyMaskHandle(HBITMAP mask) {
  if (mask == nullptr) return;
  // The handle stays with its owner: it is lent to a bitmap and taken back.
  TBitmap borrowed;
  borrowed.SetHandle(mask);
  try {
    ApplyMask(&borrowed);
  } catch (...) {
    borrowed.ReleaseHandle();
    throw;
  }
  borrowed.ReleaseHandle();
}

void TGIFSubImage::ApplyIconMask(TIcon* icon) {
  TIconInfo info;
  if (!GetIconInfo(icon->Handle(), &info)) return;
  struct DeleteBitmaps {
    TIconInfo& Info;
    ~DeleteBitmaps() {
      DeleteObject(Info.hbmMask);
      DeleteObject(Info.hbmColor);
    }
  } cleanup{info};
  ApplyMaskHandle(info.hbmMask);
}

void TGIFSubImage::ApplyMetafileMask(TMetafile* metafile) {
  // Painted on white and on black: XOR leaves black where the metafile
  // painted and white where the ground shows through.
  TBitmap onWhite, onBlack;
  PaintMetafileOn(onWhite, metafile, clWhite);
  PaintMetafileOn(onBlack, metafile, clBlack);
  onWhite.Canvas()->CopyMode = cmSrcInvert;
  onWhite.Canvas()->Draw(0, 0, &onBlack);
  // Two colours, black first, so that black reads as index 0.
  onWhite.SetColorTable({TPaletteEntry{0, 0, 0, 0}, TPaletteEntry{255, 255, 255, 0}});
  ApplyMask(&onWhite);
}

void TGIFSubImage::ImportGraphic(TGraphic* graphic) {
  ResetFrame();
  if (graphic->Empty()) return;
  auto* icon = dynamic_cast<TIcon*>(graphic);
  auto* metafile = dynamic_cast<TMetafile*>(graphic);
  TBitmap bitmap;
  if (icon != nullptr || metafile != nullptr) {
    try {
      RenderToBitmap(bitmap, graphic);
    } catch (const std::exception&) {
      bitmap.Assign(graphic);
    }
  } else {
    try {
      bitmap.Assign(graphic);
    } catch (const std::exception&) {
      RenderToBitmap(bitmap, graphic);
    }
  }
  ImportBitmap(&bitmap);
  if (icon != nullptr) ApplyIconMask(icon);
  if (metafile != nullptr) ApplyMetafileMask(metafile);
}
