// TGIFSubImage: one frame of an animated GIF: its extensions, image descriptor, local colour
// table and pixels (one colour index per pixel, rows top to bottom in display order, each row
// exactly ImageWidth bytes), plus rendering caches.
//
// A frame owns its pixels, local table, extension list (and through it its extensions) and
// caches. It belongs to its image's Frames once appended; freeing it directly removes it from
// there. Not thread-safe: used from the image's thread.
#pragma once

#include <cstdint>
#include <memory>

#include "gif/gif_color_map.h"
#include "gif/gif_item.h"
#include "gif/gif_list.h"
#include "gif/gif_types.h"
#include "platform/gdi.h"
#include "platform/graphic.h"
#include "platform/pixel_view.h"

class TBitmap;
class TCanvas;
class TDIBReader;
class TIcon;
class TMetafile;
class TGraphic;
class TGIFGraphicControlExtension;
class TReducedRowObserver;

class TGIFSubImage : public TGIFItem {
 public:
  // An empty frame of image; it is not added to the image's frames.
  explicit TGIFSubImage(TGIFImage* image);
  // Removes itself from the image's frames, then frees extensions, table, pixels and caches.
  ~TGIFSubImage() override;

  // From another frame: an independent copy (descriptor, transparency, pixels, table,
  // extensions, rendering). From none: ResetFrame. Bitmaps and other graphics are imported.
  void Assign(TPersistent* source) override;
  // A bitmap receives the frame's rendering; others raise the conversion error.
  void AssignTo(TPersistent* dest) override;

  // fv89a when the local table is sorted or the frame has extensions.
  TGIFFormatVersion RequiredVersion() override;

  // Extensions; then, unless the frame is empty, descriptor, local table and image data,
  // encoded as the image's settings say.
  void WriteTo(TStream* stream) override;
  // The same with explicit encode settings (a frame of no image, written on its own).
  void WriteTo(TStream* stream, const TGifEncodeSettings& settings);
  // The same with the image data coded already (minimum code size, sub-blocks,
  // terminator: `size` bytes at `image_data`), written as it is.
  void WriteCodedTo(TStream* stream, const void* image_data, int64_t size);
  // Reads one frame (the reading flow: extensions, descriptor, table, image data).
  void ReadFrom(TStream* stream) override;
  // The same, taking the frame's pixels out of budgetLeft (bytes; see GIFLoadMemoryBudget).
  void ReadFrame(TStream* stream, int64_t& budgetLeft);

  // Reads the 10 descriptor bytes and, when flagged, the local table. A zero width or height
  // is replaced by the logical screen size with the warning "Image exceeds Logical Screen
  // size".
  void ReadDescriptor(TStream* stream);
  // Recomputes the table bits of DescriptorFlags from the local table (interlace and reserved
  // bits are kept).
  void UpdateDescriptorFlags();
  // Writes the image data with the image's compression method and lossy level.
  void EncodePixels(TStream* stream);
  void EncodePixels(TStream* stream, const TGifEncodeSettings& settings);
  // How many colour indices the pixels may use to be written: the local table's entries; else
  // 2^DepthBitsForFrames of the image; with no colour table at all, 256. A larger index makes
  // writing raise "Color not in color table".
  int ColorLimit();

  // Set by a load without pixels (TGIFImage::LoadPixels false): the frame's
  // image data held bytes, decoded and let go, so a full load would give it
  // an image.
  bool PixelsNotKept = false;
  bool IsEmptyFrame() const;
  // The local table when it has entries, else the global table when that has entries, else
  // the (empty) local table.
  TGIFColorMap* ActiveColorMap() const;
  bool IsInterlaced() const { return (Descriptor.DescriptorFlags & kFrameInterlaced) != 0; }
  void SetInterlaced(bool on);

  // Frees extensions, empties the table, frees pixels, zeroes the size, drops transparency
  // and caches.
  void ResetFrame();
  // Replaces the pixels by ImageWidth x ImageHeight zero bytes (none when empty).
  void AllocatePixels();
  void ReleasePixels();

  // The frame becomes an Indexed8 view's picture in one pass: its size, its
  // rows of indices and a local table of its palette's entries (empty without
  // a palette); progress is reported as for an imported bitmap. False, with
  // the frame untouched, for a view of another layout.
  bool ImportIndexedView(const TPixelView& view);

  // `source` (Bgr24, of the frame's size) reduced straight into the pixels,
  // and the method palette's colours, then black up to 256 entries, into the
  // local table; `observer` hears of each row as soon as it is written.
  // `optimizedColours` caps crOptimized below 2^bits (0: no cap). No progress
  // is reported. False, with nothing written, where the view reduction does not
  // take the method or dithering.
  bool ReduceViewIntoPixels(const TPixelView& source, TReductionMethod method, TDitherMethod dither, int bits,
                            int optimizedColours = 0, TReducedRowObserver* observer = nullptr);

  // Bounds. Changing the size drops the caches and reallocates zeroed pixels; a frame reaching
  // past the logical screen enlarges it (with warnings unless the screen was empty).
  int ImageLeft() const { return Descriptor.ImageLeft; }
  int ImageTop() const { return Descriptor.ImageTop; }
  int ImageWidth() const { return Descriptor.ImageWidth; }
  int ImageHeight() const { return Descriptor.ImageHeight; }
  void SetImageLeft(int value) { SetFrameBounds(value, ImageTop(), ImageWidth(), ImageHeight()); }
  void SetImageTop(int value) { SetFrameBounds(ImageLeft(), value, ImageWidth(), ImageHeight()); }
  void SetImageWidth(int value) { SetFrameBounds(ImageLeft(), ImageTop(), value, ImageHeight()); }
  void SetImageHeight(int value) { SetFrameBounds(ImageLeft(), ImageTop(), ImageWidth(), value); }
  void SetFrameBounds(int left, int top, int width, int height);

  // Rendering caches.
  void DiscardBitmap();
  void DiscardMask();
  // The frame's palette, first match wins: the rendered bitmap's own, the cached one, a new web
  // palette (cached) when the image dithers, the local table's (cached), else the image's.
  HPALETTE FramePalette();
  // Takes ownership of palette; a different palette drops the cached rendering.
  void SetFramePalette(HPALETTE palette);

  // Rendering (gif_render.cpp, gif_draw.cpp).
  // The cached rendering, made on first use; none for an empty frame. Owned by the frame.
  TBitmap* RenderedBitmap();
  // New 8-bit bitmaps (owned by the caller): the indices as they are, or dithered to the web
  // palette. Both build the transparency mask when one is pending.
  std::unique_ptr<TBitmap> RenderPlain();
  std::unique_ptr<TBitmap> RenderDithered();
  // Makes the cached rendering, when there is none, without touching the image, so that it
  // may run off the image's thread: dithered as the image's UsesDitherPalette said, in the
  // frame's own palette or else in imagePalette (the image's GetPalette, taken on the image's
  // thread), and without progress reports or change notifications, whose handlers belong to
  // the image's thread. A painter renders the next frame ahead with it.
  void RenderQuietly(bool dithered, HPALETTE imagePalette);
  // FramePalette up to the image's own: null when the frame shows in the image's palette.
  HPALETTE OwnFramePalette(bool dithered);
  // Renders again when a mask is pending; answers whether a mask exists.
  bool HasTransparencyMask();
  // Row y of Pixels / the index at (x, y); "Invalid pixel coordinates" outside the frame,
  // "Image is empty" for a frame without pixels.
  uint8_t* IndexRow(int y);
  uint8_t IndexAt(int x, int y);
  // The frame's rectangle on the logical screen, scaled into rect.
  TRect MapToTarget(const TRect& rect);
  // Draws the frame at its place when rect stands for the whole logical screen.
  void DrawFrame(TCanvas* canvas, const TRect& rect, bool transparent, bool tiled);
  // Draws the frame filling rect (tiled: at its own size, repeated).
  void DrawFrameInto(TCanvas* canvas, const TRect& rect, bool transparent, bool tiled);

  std::unique_ptr<TBitmap> FrameBitmap;  // cached rendering, owned
  std::unique_ptr<TBitmap> MaskBitmap;    // cached transparency mask, owned
  bool MaskPending = true;
  std::unique_ptr<uint8_t[]> Pixels;  // owned, PixelsSize bytes
  int64_t PixelsSize = 0;
  std::unique_ptr<TGIFLocalColorMap> LocalColorMap;  // owned
  TGIFImageDescriptor Descriptor;
  std::unique_ptr<TGIFExtensionList> ExtensionBlocks;  // owned
  bool HasTransparency = false;
  TGIFGraphicControlExtension* ControlExtension = nullptr;  // owned by ExtensionBlocks

 protected:
  // Copy from another frame.
  void CopyFrame(TGIFSubImage* source);
  // Imports of bitmaps and other graphics (frame import).
  void ImportBitmap(TBitmap* bitmap);
  void ImportGraphic(TGraphic* graphic);
  // Pixels become transparent where the mask (any bitmap; read at 8 bits) is not 0: the local
  // table is ordered by use, one black entry is added for them and a graphic control extension
  // names it. No room in the table (256 entries) or no marked pixel: nothing changes.
  void ApplyMask(TBitmap* mask);
  // The same with a bitmap handle, which stays with its owner; null does nothing.
  void ApplyMaskHandle(HBITMAP mask);
  void ApplyIconMask(TIcon* icon);
  void ApplyMetafileMask(TMetafile* metafile);

 private:
  // Extensions, then, unless the frame is empty, descriptor and local table;
  // answers whether image data follows.
  bool WriteBlocksBeforePixels(TStream* stream);
  void ImportIndexed8(TDIBReader& reader);
  void ImportIndexed4(TDIBReader& reader);
  void ImportIndexed1(TDIBReader& reader);
  // Rows of Bits-bit indices, the first pixel in the high bits of each byte.
  template <int Bits>
  void ImportPacked(TDIBReader& reader);
  void ImportTrueColor(TDIBReader& reader);
  // Reduces through a new 8-bit bitmap, then copies its rows: for the pixel
  // formats and methods the view reduction does not take.
  void ImportThroughBitmap(TBitmap* bitmap, TReductionMethod method, TDitherMethod dither, int bits,
                           bool& started);
  // The view's palette into the local table and its rows into the pixels, which
  // have the view's size.
  void CopyIndexedRows(const TPixelView& view);
  // ReduceViewIntoPixels with the import's progress; `started` is set once
  // progress has begun.
  bool ReduceIntoPixels(const TPixelView& source, TReductionMethod method, TDitherMethod dither, int bits,
                        bool& started);
  static uint8_t ImportRowPercent(int row, int height);
  int PixelDepthBits() const;
  void ReportImportProgress(TProgressStage stage, uint8_t percent, bool redraw);
  void ReportRenderProgress(TProgressStage stage, uint8_t percent, bool redraw);
  bool TakeMaskDecision(uint8_t& transparentIndex);
  // Renders into a new 8-bit bitmap with palette (and the mask when one is pending) row by
  // row through the renderer makeRows(palette, masked, transparent index) gives
  // (gif_render.cpp).
  template <class MakeRows>
  std::unique_ptr<TBitmap> RenderRows(HPALETTE palette, MakeRows makeRows);
  std::unique_ptr<TBitmap> RenderPlainWith(HPALETTE palette);
  std::unique_ptr<TBitmap> RenderDitheredWith(HPALETTE palette);

  HPALETTE CachedFramePalette = nullptr;  // owned
  bool RenderingQuietly = false;          // RenderQuietly runs: no progress reports
};
