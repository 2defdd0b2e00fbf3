// BMP files: the reader and the writer behind TBitmap's streams.
//
// Layout (little-endian):
//   file header, 14 bytes: "BM", u32 file size, u32 reserved, u32 offset of
//     the pixels from the start of the file header
//   info header: u32 size (12: core header with u16 width, u16 height, u16
//     planes, u16 bits; 40 and more: i32 width, i32 height (negative: rows
//     top-down), u16 planes, u16 bits, u32 compression, u32 image size,
//     i32 x and y pixels per metre, u32 colours used, u32 colours important;
//     from 52 bytes on, the red, green, blue (and from 56 alpha) masks)
//   with a 40-byte header and BI_BITFIELDS, three u32 masks follow it
//   colour table: blue, green, red (and a reserved byte unless core header)
//   pixels: rows bottom-up unless the height is negative, padded to 4 bytes.
// Read: 1, 4, 8, 16, 24 and 32 bits, BI_RGB and BI_BITFIELDS (and the
// alpha variant). Run-length compressed files are refused. Damaged input
// raises EInvalidGraphic "Bitmap image is not valid"; the pixels must be
// present in the stream before anything is allocated for them.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/little_endian.h"
#include "platform/pixel_codec.h"
#include "platform/stream.h"

namespace platform_detail {
namespace {

constexpr ptrdiff_t kWriteBlock = 256 * 1024;

using little_endian::AppendU16;
using little_endian::AppendU32;
using little_endian::GetU16;
using little_endian::GetU32;

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;
constexpr int kFileHeaderSize = 14;

[[noreturn]] void Invalid() { throw EInvalidGraphic(platform_messages::kInvalidBitmap); }

class ByteReader {
 public:
  ByteReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  uint32_t U32(size_t at) const {
    Need(at, 4);
    return GetU32(bytes_.data() + at);
  }
  uint16_t U16(size_t at) const {
    Need(at, 2);
    return GetU16(bytes_.data() + at);
  }
  void Need(size_t at, size_t count) const {
    if (at > bytes_.size() || count > bytes_.size() - at) Invalid();
  }

 private:
  const std::vector<uint8_t>& bytes_;
};

// Decodes one channel under a bit mask to 0..255.
struct MaskChannel {
  uint32_t mask = 0;
  int shift = 0;
  int width = 0;
  explicit MaskChannel(uint32_t m) : mask(m) {
    if (m != 0) {
      shift = std::countr_zero(m);
      width = std::popcount(m);
    }
  }
  uint8_t operator()(uint32_t v) const {
    if (mask == 0) return 0;
    uint32_t value = (v & mask) >> shift;
    if (width >= 8) return uint8_t(value >> (width - 8));
    return uint8_t(value * 255 / ((1u << width) - 1));
  }
};

}  // namespace

void ReadBmp(TStream* Stream, BitmapImage& Image) {
  int64_t start = Stream->Position();
  int64_t available = Stream->Size() - start;
  Image = BitmapImage();
  Image.handle_type = bmDIB;
  if (available <= 0) {
    // Nothing left: an empty bitmap, as an empty bitmap saves nothing.
    Image.format = pfDevice;
    Image.handle_type = bmDDB;
    return;
  }
  std::vector<uint8_t> bytes(size_t(std::min<int64_t>(available, kFileHeaderSize + 124 + 12)));
  Stream->ReadBuffer(bytes.data(), int64_t(bytes.size()));
  ByteReader header(bytes);
  if (bytes.size() < kFileHeaderSize + 12 || bytes[0] != 'B' || bytes[1] != 'M') Invalid();
  uint32_t pixel_offset = header.U32(10);
  uint32_t info_size = header.U32(14);

  int64_t width, height;
  int bits;
  uint32_t compression = kBiRgb, colors_used = 0;
  uint32_t masks[4] = {0, 0, 0, 0};
  size_t table_at = kFileHeaderSize + size_t(info_size);
  int entry_size = 4;
  if (info_size == 12) {
    width = header.U16(18);
    height = header.U16(20);
    bits = header.U16(24);
    entry_size = 3;
  } else if (info_size >= 40 && info_size <= 124) {
    width = int32_t(header.U32(18));
    height = int32_t(header.U32(22));
    bits = header.U16(28);
    compression = header.U32(30);
    colors_used = header.U32(46);
    int mask_count = compression == kBiAlphaBitfields ? 4 : 3;
    if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
      if (info_size >= 52) {
        for (int i = 0; i < mask_count && 54 + 4 * i + 4 <= int(kFileHeaderSize + info_size); ++i)
          masks[i] = header.U32(size_t(54 + 4 * i));
      } else {
        for (int i = 0; i < mask_count; ++i) masks[i] = header.U32(size_t(54 + 4 * i));
        table_at += size_t(4 * mask_count);
      }
    }
  } else {
    Invalid();
  }

  if (compression == kBiRle8 || compression == kBiRle4) {
    throw EInvalidGraphic("Run-length compressed bitmaps are not supported");
  }
  bool bitfields = compression == kBiBitfields || compression == kBiAlphaBitfields;
  if (compression != kBiRgb && !bitfields) Invalid();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) Invalid();
  if (bitfields && bits != 16 && bits != 32) Invalid();
  bool top_down = height < 0;
  if (top_down) height = -height;
  if (width <= 0 || height <= 0 || width > 0x7FFFF || height > 0x7FFFF) Invalid();

  // The pixels must lie after the headers and inside the stream.
  ptrdiff_t stride = PaddedRowBytes(int(width), bits);
  int64_t data_size = int64_t(stride) * height;
  if (pixel_offset < table_at || int64_t(pixel_offset) + data_size > available) Invalid();

  // Colour table: only for indexed formats (others may list colours
  // to prefer on palette displays; those are not needed).
  if (bits <= 8) {
    size_t count = colors_used != 0 ? colors_used : size_t(1) << bits;
    count = std::min(count, size_t(1) << bits);
    // A table overlapping the pixels is cut where they begin.
    count = std::min(count, (size_t(pixel_offset) - table_at) / size_t(entry_size));
    std::vector<uint8_t> table(count * size_t(entry_size));
    Stream->SetPosition(start + int64_t(table_at));
    Stream->ReadBuffer(table.data(), int64_t(table.size()));
    Image.colors.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* q = table.data() + i * size_t(entry_size);
      Image.colors[i] = {q[2], q[1], q[0], 0};
    }
  }

  bool plain = !bitfields;
  TPixelFormat format;
  switch (bits) {
    case 1: format = pf1bit; break;
    case 4: format = pf4bit; break;
    case 8: format = pf8bit; break;
    case 16:
      if (plain || (masks[0] == 0x7C00 && masks[1] == 0x3E0 && masks[2] == 0x1F)) {
        format = pf15bit;
        plain = true;
      } else if (masks[0] == 0xF800 && masks[1] == 0x7E0 && masks[2] == 0x1F) {
        format = pf16bit;
        plain = true;
      } else {
        format = pf24bit;
      }
      break;
    case 24: format = pf24bit; break;
    default:
      if (!plain && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF) plain = true;
      format = pf32bit;
      break;
  }
  Image.format = format;
  Image.width = int(width);
  Image.height = int(height);
  Image.Allocate();

  Stream->SetPosition(start + pixel_offset);
  std::vector<uint8_t> row(static_cast<size_t>(stride));
  MaskChannel red(masks[0]), green(masks[1]), blue(masks[2]);
  ptrdiff_t target_stride = Image.Stride();
  if (plain && stride == target_stride) {
    // All rows in one read (a read per row costs a system call each); a
    // bottom-up file is then turned over in place.
    Stream->ReadBuffer(Image.bits.data(), data_size);
    if (!top_down) {
      for (int64_t y = 0; y < height / 2; ++y) {
        uint8_t* upper = Image.bits.data() + y * stride;
        uint8_t* lower = Image.bits.data() + (height - 1 - y) * stride;
        std::memcpy(row.data(), upper, size_t(stride));
        std::memcpy(upper, lower, size_t(stride));
        std::memcpy(lower, row.data(), size_t(stride));
      }
    }
    return;
  }
  for (int64_t i = 0; i < height; ++i) {
    int64_t y = top_down ? i : height - 1 - i;
    uint8_t* out = Image.bits.data() + y * target_stride;
    if (plain) {
      Stream->ReadBuffer(out, stride);
      continue;
    }
    Stream->ReadBuffer(row.data(), stride);
    for (int x = 0; x < Image.width; ++x) {
      uint32_t v = bits == 16 ? uint32_t(row[2 * x] | (row[2 * x + 1] << 8))
                              : uint32_t(row[4 * x]) | (uint32_t(row[4 * x + 1]) << 8) |
                                    (uint32_t(row[4 * x + 2]) << 16) |
                                    (uint32_t(row[4 * x + 3]) << 24);
      WriteDirectColor(out, x, Image.Layout(), RGB(red(v), green(v), blue(v)));
    }
  }
}

void WriteBmp(TStream* Stream, const BitmapImage& Image, bool TopDown) {
  if (Image.width == 0 || Image.height == 0) return;  // an empty bitmap writes nothing
  int bits = Image.Bits();
  bool bitfields = Image.format == pf16bit;
  const std::vector<TPaletteEntry>& colors =
      bits <= 8 && Image.colors.empty() ? DefaultColorTable(bits) : Image.colors;
  size_t color_count = bits <= 8 ? std::min(colors.size(), size_t(1) << bits) : 0;
  ptrdiff_t stride = Image.Stride();
  uint32_t image_size = uint32_t(stride * Image.height);
  uint32_t offset = uint32_t(kFileHeaderSize + 40 + (bitfields ? 12 : 0) + 4 * color_count);

  std::vector<uint8_t> head;
  head.reserve(offset);
  head.push_back('B');
  head.push_back('M');
  AppendU32(head, offset + image_size);
  AppendU32(head, 0);
  AppendU32(head, offset);
  AppendU32(head, 40);
  AppendU32(head, uint32_t(Image.width));
  AppendU32(head, uint32_t(TopDown ? -Image.height : Image.height));
  AppendU16(head, 1);
  AppendU16(head, uint32_t(bits));
  AppendU32(head, bitfields ? kBiBitfields : kBiRgb);
  AppendU32(head, image_size);
  AppendU32(head, 0);
  AppendU32(head, 0);
  AppendU32(head, uint32_t(color_count));
  AppendU32(head, 0);
  if (bitfields) {
    AppendU32(head, 0xF800);
    AppendU32(head, 0x07E0);
    AppendU32(head, 0x001F);
  }
  for (size_t i = 0; i < color_count; ++i) {
    head.push_back(colors[i].peBlue);
    head.push_back(colors[i].peGreen);
    head.push_back(colors[i].peRed);
    head.push_back(0);
  }
  Stream->WriteBuffer(head.data(), int64_t(head.size()));
  if (TopDown) {
    // The rows lie in memory as the file holds them.
    Stream->WriteBuffer(Image.bits.data(), int64_t(stride) * Image.height);
    return;
  }
  // The rows go out bottom-up in blocks of about kWriteBlock bytes: a write
  // per row costs a system call each.
  const int rows_per_block = int(std::clamp<ptrdiff_t>(kWriteBlock / stride, 1, Image.height));
  std::vector<uint8_t> block(size_t(rows_per_block) * size_t(stride));
  for (int y = Image.height - 1; y >= 0;) {
    size_t used = 0;
    for (int n = 0; n < rows_per_block && y >= 0; ++n, --y, used += size_t(stride)) {
      std::memcpy(block.data() + used, Image.bits.data() + y * stride, size_t(stride));
    }
    Stream->WriteBuffer(block.data(), int64_t(used));
  }
}

}  // namespace platform_detail
