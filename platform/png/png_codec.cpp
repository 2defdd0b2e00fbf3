/*
 * Decodes PNG bytes into 24-bit bitmaps and encodes pixel views and bitmaps as PNG bytes through
 * libpng, with whole-file wrappers on top. Each group of libpng calls runs inside Protected.
 * ErrorExit saves libpng's message in the Session and jumps back there, and the caller then raises
 * that message as EInvalidGraphic. Reading pulls from an in-memory Source through ReadBytes;
 * writing appends to a byte vector through AppendBytes. Decoding asks libpng for 8-bit blue,
 * green, red, alpha rows and lays them over white with OverWhite; the pixel limit for decoding is
 * one process-wide atomic value.
 */
#include "platform/png/png_codec.h"

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <png.h>

#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace {

// Atomic, so a setter on one thread and decodes on others always see a whole value.
std::atomic<int64_t> max_decode_pixels{int64_t(1) << 28};

[[noreturn]] void Fail(const std::string& why) { throw EInvalidGraphic("PNG error: " + why); }

// libpng reports errors through ErrorExit, which keeps the message and jumps
// back to Protected's setjmp, past libpng's C frames only. Warnings (a bad
// ancillary chunk, say) change nothing in the picture and are dropped.
struct Session {
  char message[200] = "the data is not valid";
};

[[noreturn]] void ErrorExit(png_structp png, png_const_charp message) {
  auto* session = static_cast<Session*>(png_get_error_ptr(png));
  // snprintf cuts longer messages to 199 characters plus the terminator.
  std::snprintf(session->message, sizeof session->message, "%s", message);
  // libpng requires that its error handler never return; png_longjmp lands in the setjmp of the
  // enclosing Protected call.
  png_longjmp(png, 1);
}

void Warning(png_structp, png_const_charp) {}

// Runs body; false when libpng jumped out. The body must not hold objects
// with destructors across libpng calls, since a jump skips its frame.
template <class Body>
bool Protected(png_structp png, Body&& body) {
  // setjmp returns nonzero only on the second return, after the jump.
  if (setjmp(png_jmpbuf(png))) return false;
  body();
  return true;
}

// The bytes being read, and how far.
struct Source {
  const uint8_t* data;
  size_t size;
  size_t position = 0;
};

void ReadBytes(png_structp png, png_bytep out, size_t count) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  // Compared against the bytes left rather than position + count, so a huge count cannot wrap
  // around; position therefore never passes size.
  if (count > source->size - source->position) png_error(png, "the data is cut short");
  std::memcpy(out, source->data + source->position, count);
  source->position += count;
}

void AppendBytes(png_structp png, png_bytep data, size_t count) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  try {
    // A failed allocation is turned into png_error, so no C++ exception has to unwind through
    // libpng's C frames; the jump reaches Protected instead.
    bytes->insert(bytes->end(), data, data + count);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");
  }
}

// The output is a vector in memory, so there is nothing to flush.
void Flush(png_structp) {}

// Lays blue, green, red, alpha pixels over white into blue, green, red.
void OverWhite(const uint8_t* bgra, uint8_t* bgr, int width) {
  for (int x = 0; x < width; ++x, bgra += 4, bgr += 3) {
    const int alpha = bgra[3];
    // Rounded blend of the channel with 255 by alpha. Alpha 255 keeps c exactly, because (255c +
    // 127) / 255 = c. Alpha 0 gives (65025 + 127) / 255 = 255, white. A black pixel at alpha 128
    // gives (32385 + 127) / 255 = 127.
    for (int c = 0; c < 3; ++c) bgr[c] = static_cast<uint8_t>((bgra[c] * alpha + 255 * (255 - alpha) + 127) / 255);
  }
}

}  // namespace

int64_t MaxPngDecodePixels() { return max_decode_pixels.load(); }
void SetMaxPngDecodePixels(int64_t pixels) { max_decode_pixels.store(pixels); }

// Decodes into a local bitmap and assigns it to out only at the end, so any failure leaves out as
// it was.
void DecodePng(const uint8_t* data, size_t size, TBitmap& out) {
  if (size == 0) Fail("the data is empty");
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) Fail("the data is not a PNG picture");
  Session session;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, ErrorExit, Warning);
  if (!png) throw std::bad_alloc();
  png_infop info = png_create_info_struct(png);
  // Holds references, so it destroys whatever png and info hold when the scope ends, including on
  // exceptions. It is set up before the info check so that png is freed even when info could not
  // be made.
  struct Guard {
    png_structp& png;
    png_infop& info;
    ~Guard() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
  } guard{png, info};
  if (!info) throw std::bad_alloc();

  // Objects with destructors live out here, not inside the lambda, because a longjmp out of the
  // lambda would skip their destructors.
  Source source{data, size};
  TBitmap picture;
  std::vector<uint8_t> rows;  // blue, green, red, alpha: one row, or all of them when interlaced
  bool too_large = false;
  const bool ok = Protected(png, [&] {
    png_set_read_fn(png, &source, ReadBytes);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    // The product is taken in 64 bits, so even the largest sizes libpng accepts cannot overflow.
    // With the default 2^28 limit, 20000 x 20000 = 4e8 pixels is refused before any row is
    // allocated. The flag is turned into an error once Protected has returned.
    if (int64_t(width) * height > MaxPngDecodePixels()) {
      too_large = true;
      return;
    }
    // Every kind of PNG to 8-bit blue, green, red, alpha.
    const int colour_type = png_get_color_type(png, info);
    // These transforms bring every colour type and bit depth to 8-bit blue, green, red, alpha.
    // Palette and low-bit grey become 8-bit, tRNS becomes an alpha channel, 16-bit samples are
    // scaled down, grey is spread to three channels, and opaque alpha is added where none exists.
    if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    png_set_scale_16(png);
    if (!(colour_type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // opaque alpha where there is none
    png_set_bgr(png);
    // 7 passes for an Adam7 interlaced file, 1 otherwise.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Checks that the transforms gave exactly 4 bytes per pixel before any row is written into a
    // buffer of that size; otherwise png_error jumps out.
    if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "unexpected row layout");

    // The bitmap holds no alpha: OverWhite flattens each row into it.
    picture.SetPixelFormat(pf24bit);
    picture.SetSize(static_cast<int>(width), static_cast<int>(height));
    const size_t row_bytes = size_t(width) * 4;
    if (passes > 1) {
      // Each pass fills in pixels of rows read before: keep every row.
      rows.resize(row_bytes * height);
      for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, rows.data() + row_bytes * y, nullptr);
      for (png_uint_32 y = 0; y < height; ++y)
        OverWhite(rows.data() + row_bytes * y, static_cast<uint8_t*>(picture.ScanLine(int(y))), int(width));
    } else {
      rows.resize(row_bytes);
      for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, rows.data(), nullptr);
        OverWhite(rows.data(), static_cast<uint8_t*>(picture.ScanLine(int(y))), int(width));
      }
    }
    // Reads up to the end chunk, so damage or truncation after the last row is also reported.
    png_read_end(png, nullptr);
  });
  // A libpng error is reported before the size limit, and both before out is touched.
  if (!ok) Fail(session.message);
  if (too_large) Fail("the picture is too large to decode");
  out.Assign(&picture);
}

// Checks the layout and builds any palette first. It then writes the header, palette and rows with
// libpng under Protected into a growing byte vector.
std::vector<uint8_t> EncodePng(const TPixelView& view) {
  if (view.Empty()) return {};
  int colour_type = PNG_COLOR_TYPE_RGB;
  std::vector<png_color> palette;
  switch (view.layout) {
    case TPixelLayout::Bgr24:
    case TPixelLayout::Bgrx32:
      break;
    case TPixelLayout::Gray8:
      colour_type = PNG_COLOR_TYPE_GRAY;
      break;
    case TPixelLayout::Indexed8:
      // PNG allows palettes of 1 to 256 entries, and the 8-bit index can reach at most 255.
      if (view.palette == nullptr || view.palette_size < 1 || view.palette_size > 256)
        Fail("an indexed picture needs a palette of 1 to 256 colours");
      for (int i = 0; i < view.palette_size; ++i) {
        const uint32_t rgb = view.palette[i];
        // Splits each 0x00RRGGBB entry into red, green and blue bytes.
        palette.push_back({uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
      }
      // An index past the palette would make a broken file: refuse it.
      for (int y = 0; y < view.height; ++y) {
        const uint8_t* row = view.Row(y);
        for (int x = 0; x < view.width; ++x)
          if (row[x] >= view.palette_size) Fail("a pixel's index lies past the palette");
      }
      colour_type = PNG_COLOR_TYPE_PALETTE;
      break;
  }

  Session session;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &session, ErrorExit, Warning);
  if (!png) throw std::bad_alloc();
  png_infop info = png_create_info_struct(png);
  struct Guard {
    png_structp& png;
    png_infop& info;
    ~Guard() { png_destroy_write_struct(&png, info ? &info : nullptr); }
  } guard{png, info};
  if (!info) throw std::bad_alloc();

  std::vector<uint8_t> bytes;
  const bool ok = Protected(png, [&] {
    png_set_write_fn(png, &bytes, AppendBytes, Flush);
    // Always 8 bits per sample and never interlaced. Gray8 and Indexed8 rows are passed on byte
    // for byte.
    png_set_IHDR(png, info, png_uint_32(view.width), png_uint_32(view.height), 8, colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_write_info(png, info);
    // Set after png_write_info, so it swaps the blue-first rows into PNG's red-first order as each
    // row is written.
    if (colour_type == PNG_COLOR_TYPE_RGB) png_set_bgr(png);
    if (view.layout == TPixelLayout::Bgrx32) png_set_filler(png, 0, PNG_FILLER_AFTER);  // the unused byte is dropped
    // Row() applies the stride, so views with negative strides or crops are written top row first.
    for (int y = 0; y < view.height; ++y) png_write_row(png, view.Row(y));
    png_write_end(png, nullptr);
  });
  if (!ok) Fail(session.message);
  return bytes;
}

std::vector<uint8_t> EncodePng(const TBitmap& bitmap) {
  const TPixelFormat format = bitmap.PixelFormat();
  // These formats already give a 24- or 32-bit view; other formats take the conversion path below.
  if (format == pf24bit || format == pf32bit || format == pfDevice) return EncodePng(bitmap.View());
  TBitmap colour;
  colour.Assign(const_cast<TBitmap*>(&bitmap));  // shares the pixels until converted
  colour.SetPixelFormat(pf24bit);
  return EncodePng(colour.View());
}

void ReadPngFile(const std::string& path, TBitmap& out) {
  TFileStream file(path, fmOpenRead | fmShareDenyWrite);
  // An empty file gives no bytes, which DecodePng refuses as empty data.
  std::vector<uint8_t> bytes(static_cast<size_t>(file.Size()));
  if (!bytes.empty()) file.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  DecodePng(bytes.data(), bytes.size(), out);
}

void WritePngFile(const TPixelView& view, const std::string& path) {
  const std::vector<uint8_t> bytes = EncodePng(view);
  // The file is created only after encoding succeeded, so an encoding error leaves an existing
  // file untouched. An empty view still creates an empty file.
  TFileStream file(path, fmCreate);
  if (!bytes.empty()) file.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}
