#include "platform/jpeg/jpeg_codec.h"

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/bitmap.h"
#include "platform/exceptions.h"

namespace jpeg_detail {
namespace {

std::atomic<int64_t> max_decode_pixels{int64_t(1) << 28};

// libjpeg reports through this manager. Fatal errors and damage warnings
// jump back to Protected's setjmp, past libjpeg's C frames only.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JumpOut(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings after which the picture would be partly made up: data cut short
// or the entropy-coded data broken.
bool MeansDamage(int code) {
  switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_HUFF_BAD_CODE:
      return true;
    default:
      return false;
  }
}

void EmitMessage(j_common_ptr info, int level) {
  if (level < 0 && MeansDamage(info->err->msg_code)) JumpOut(info);
  // Other warnings and trace messages are dropped: nothing goes to stderr.
}

void OutputMessage(j_common_ptr) {}

void InstallErrors(ErrorManager& err) {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = JumpOut;
  err.pub.emit_message = EmitMessage;
  err.pub.output_message = OutputMessage;
  err.message[0] = '\0';
}

// Runs body; false when libjpeg jumped out. The body must not hold objects
// with destructors across libjpeg calls, since a jump skips its frame.
template <class Body>
bool Protected(ErrorManager& err, Body&& body) {
  if (setjmp(err.jump)) return false;
  body();
  return true;
}

// A decompressor reporting through this file's error manager, destroyed with
// its scope whether or not libjpeg jumped out.
struct TDecompressor {
  TDecompressor() {
    InstallErrors(err);
    info.err = &err.pub;
  }
  ~TDecompressor() { jpeg_destroy_decompress(&info); }
  TDecompressor(const TDecompressor&) = delete;
  TDecompressor& operator=(const TDecompressor&) = delete;

  jpeg_decompress_struct info{};
  ErrorManager err;
};

[[noreturn]] void Fail(const std::string& why) { throw EInvalidGraphic("JPEG error: " + why); }

// Adobe CMYK as libjpeg hands it over (inverted) to blue, green, red.
void CmykRowToBgr(const uint8_t* cmyk, uint8_t* bgr, int width) {
  for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    const int k = cmyk[3];
    bgr[0] = static_cast<uint8_t>(cmyk[2] * k / 255);
    bgr[1] = static_cast<uint8_t>(cmyk[1] * k / 255);
    bgr[2] = static_cast<uint8_t>(cmyk[0] * k / 255);
  }
}

}  // namespace

int64_t MaxDecodePixels() { return max_decode_pixels.load(); }
void SetMaxDecodePixels(int64_t pixels) { max_decode_pixels.store(pixels); }

bool ReadSize(const uint8_t* data, size_t size, int& width, int& height) {
  if (size == 0) return false;
  TDecompressor decompressor;
  jpeg_decompress_struct& info = decompressor.info;
  ErrorManager& err = decompressor.err;
  const bool ok = Protected(err, [&] {
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
  });
  if (!ok) return false;
  width = static_cast<int>(info.image_width);
  height = static_cast<int>(info.image_height);
  return true;
}

void Decode(const uint8_t* data, size_t size, TBitmap& out) {
  if (size == 0) Fail("the data is empty");
  TDecompressor decompressor;
  jpeg_decompress_struct& info = decompressor.info;
  ErrorManager& err = decompressor.err;

  TBitmap picture;
  std::vector<uint8_t> cmyk_row;
  bool too_large = false;
  const bool ok = Protected(err, [&] {
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (int64_t(info.image_width) * info.image_height > MaxDecodePixels()) {
      too_large = true;
      return;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    info.scale_num = info.scale_denom = 1;
    jpeg_start_decompress(&info);
    picture.SetPixelFormat(pf24bit);
    picture.SetSize(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    if (cmyk) cmyk_row.resize(size_t(info.output_width) * 4);
    while (info.output_scanline < info.output_height) {
      const int y = static_cast<int>(info.output_scanline);
      auto* row = static_cast<uint8_t*>(picture.ScanLine(y));
      JSAMPROW target = cmyk ? cmyk_row.data() : row;
      if (jpeg_read_scanlines(&info, &target, 1) != 1) break;
      if (cmyk) CmykRowToBgr(cmyk_row.data(), row, static_cast<int>(info.output_width));
    }
    jpeg_finish_decompress(&info);
  });
  if (!ok) Fail(err.message);
  if (too_large) Fail("the picture is too large to decode");
  out.Assign(&picture);
}

std::vector<uint8_t> Encode(TBitmap& source, int quality) {
  if (source.Empty() || source.Width() <= 0 || source.Height() <= 0) return {};
  TBitmap picture;
  picture.Assign(&source);  // shares the pixels until converted
  picture.SetPixelFormat(pf24bit);

  jpeg_compress_struct info{};
  ErrorManager err;
  InstallErrors(err);
  info.err = &err.pub;
  unsigned char* buffer = nullptr;
  unsigned long buffer_size = 0;
  struct Guard {
    jpeg_compress_struct& info;
    unsigned char*& buffer;
    ~Guard() {
      jpeg_destroy_compress(&info);
      std::free(buffer);
    }
  } guard{info, buffer};

  const bool ok = Protected(err, [&] {
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &buffer_size);
    info.image_width = static_cast<JDIMENSION>(picture.Width());
    info.image_height = static_cast<JDIMENSION>(picture.Height());
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);  // baseline tables; no progressive scans
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
      JSAMPROW row = static_cast<JSAMPROW>(picture.ScanLine(static_cast<int>(info.next_scanline)));
      jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
  });
  if (!ok) Fail(err.message);
  return std::vector<uint8_t>(buffer, buffer + buffer_size);
}

}  // namespace jpeg_detail
