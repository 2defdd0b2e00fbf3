// GIF library vocabulary: format versions, compression, disposal and paint option
// enumerations (their ordinals are stored and must not change), the byte records laid out as
// in the file, and the unit-level defaults every new image copies.
#pragma once

#include <cstdint>

#include "colour/reduction_types.h"

// The GIF version an object needs to be written.
enum TGIFFormatVersion : uint8_t { fvUnknown = 0, fv87a = 1, fv89a = 2 };

enum TCompressionMethod : uint8_t { cmLZW = 0, cmRLE = 1 };

// Bits 2-4 of a graphic control block. Values 4..7 have no name; they are kept as read.
enum TFrameDisposal : uint8_t {
  disposeUnspecified = 0,
  disposeKeep = 1,
  disposeToBackground = 2,
  disposeToPrevious = 3,
};

// Paint options: bit n of TPaintOptions is the option of ordinal n.
enum TPaintOption : uint8_t {
  paintThreaded = 0,
  paintTransparent = 1,
  paintAnimated = 2,
  paintLooped = 3,
  paintLoopForever = 4,
  paintCheckCanvas = 5,
  paintDirect = 6,
  paintEraseOnLoop = 7,
  paintTiled = 8,
  paintDithered = 9,
  paintDitherOnPalette = 10,
};
using TPaintOptions = uint16_t;

constexpr TPaintOptions PaintFlag(TPaintOption option) {
  return static_cast<TPaintOptions>(1u << option);
}
constexpr bool HasPaintOption(TPaintOptions options, TPaintOption option) {
  return (options & PaintFlag(option)) != 0;
}

// Thread priority of painter threads, as the platform's thread classes number them.
enum TGIFPainterPriority : uint8_t {
  gppIdle = 0,
  gppLowest = 1,
  gppLower = 2,
  gppNormal = 3,
  gppHigher = 4,
  gppHighest = 5,
  gppTimeCritical = 6,
};

// ---- Unit-level settings: new images copy the defaults; the rest are consulted directly. ----
inline TPaintOptions GIFDefaultPaintOptions = 0x060F;  // threaded, transparent, animated,
                                                       // looped, dithered, dither on palette
inline TReductionMethod GIFDefaultReductionMethod = crWebSafe216;
inline int GIFDefaultQuantizeBits = 8;
inline TDitherMethod GIFDefaultDitherMethod = dtNearest;
inline TCompressionMethod GIFDefaultCompressionMethod = cmLZW;
inline TGIFPainterPriority GIFDefaultPainterPriority = gppNormal;
inline int GIFDefaultAnimationSpeed = 100;  // per cent
// The display shows 256 colours or fewer; set at unit start-up.
inline bool LowColorDisplay = false;
// Render each frame right after it is read.
inline bool RenderOnLoad = false;
// Optimise an image before it is streamed into a form file.
inline bool OptimizeOnStreaming = false;

// ---- Records laid out byte for byte as in the file (little-endian fields). ----
#pragma pack(push, 1)
// How a frame's image data is encoded.
struct TGifEncodeSettings {
  TCompressionMethod Compression = cmLZW;
  // Lossy LZW: a pixel may be coded as a colour within this distance (0..255)
  // of its own; 0 is exact. Ignored for RLE.
  int LossyLevel = 0;
};

struct TGIFScreenDescriptor {
  uint16_t LogicalWidth = 0;
  uint16_t LogicalHeight = 0;
  uint8_t ScreenFlags = 0;
  uint8_t BackgroundIndex = 0;
  uint8_t PixelAspect = 0;
};

struct TGIFImageDescriptor {
  uint8_t Separator = 0x2C;
  uint16_t ImageLeft = 0;
  uint16_t ImageTop = 0;
  uint16_t ImageWidth = 0;
  uint16_t ImageHeight = 0;
  uint8_t DescriptorFlags = 0;
};

struct TGIFControlBlock {
  uint8_t BlockSize = 4;
  uint8_t ControlFlags = 0;
  uint16_t DelayCentiseconds = 0;
  uint8_t TransparentIndex = 0;
  uint8_t Terminator = 0;
};

struct TGIFTextGrid {
  uint8_t BlockSize = 12;
  uint16_t GridLeft = 0;
  uint16_t GridTop = 0;
  uint16_t GridWidth = 0;
  uint16_t GridHeight = 0;
  uint8_t CellWidth = 0;
  uint8_t CellHeight = 0;
  uint8_t ForegroundIndex = 0;
  uint8_t BackgroundIndex = 0;
};
#pragma pack(pop)

static_assert(sizeof(TGIFScreenDescriptor) == 7);
static_assert(sizeof(TGIFImageDescriptor) == 10);
static_assert(sizeof(TGIFControlBlock) == 6);
static_assert(sizeof(TGIFTextGrid) == 13);

// Bits of the flag bytes.
inline constexpr uint8_t kScreenHasGlobalTable = 0x80;
inline constexpr uint8_t kScreenSorted = 0x08;
inline constexpr uint8_t kFrameHasLocalTable = 0x80;
inline constexpr uint8_t kFrameInterlaced = 0x40;
inline constexpr uint8_t kFrameSorted = 0x20;
inline constexpr uint8_t kControlTransparent = 0x01;
inline constexpr uint8_t kControlUserInput = 0x02;

// Block introducers and labels.
inline constexpr uint8_t kExtensionIntroducer = 0x21;
inline constexpr uint8_t kImageSeparator = 0x2C;
inline constexpr uint8_t kTrailer = 0x3B;
inline constexpr uint8_t kLabelPlainText = 0x01;
inline constexpr uint8_t kLabelGraphicControl = 0xF9;
inline constexpr uint8_t kLabelComment = 0xFE;
inline constexpr uint8_t kLabelApplication = 0xFF;
