// Reading GIF streams into the image model: the order of blocks, bytes between
// blocks, the image data of each frame, and a failed load leaving the stream
// where the load began. The readers themselves are members of the model
// (TGIFImage::LoadFromStream, TGIFImageList::ReadFrom, TGIFSubImage::ReadFrom);
// this header adds the image data step and the reader's limits.
//
// Stream layout read by LoadFromStream:
//   header ("GIF" + version, screen descriptor, global table)
//   { [0x21 extension]... 0x2C descriptor [local table] image data }...
//   [0x21 extension]...   (extensions after the last image: a frame without image)
//   0x3B trailer          (optional: the end of the stream is accepted)
// Zero bytes between blocks are skipped.
#pragma once

#include <cstdint>
#include <string>

class TGIFSubImage;
class TStream;

// Largest frame (ImageWidth x ImageHeight pixels) a load accepts; larger
// frames are refused with kMsgFrameTooLarge before any memory is taken for
// them. Tools that read untrusted files in bulk may lower it.
inline int64_t GIFMaxFramePixels = int64_t{1} << 28;  // e.g. 16384 x 16384
inline constexpr const char kMsgFrameTooLarge[] = "Image dimensions too large";

// Memory, in bytes, that the pixels of all frames of one load may take (one
// byte a pixel). A frame takes its declared size only once its image data
// holds bytes; a frame whose data is missing or empty keeps no pixels. A
// load that would go past it raises LoadBudgetMessage(). Tools that read
// untrusted files may lower it, viewers of huge animations raise it.
inline int64_t GIFLoadMemoryBudget = int64_t{1} << 30;  // 1 GiB
// "Image data exceeds the memory budget of <n> MB", n from GIFLoadMemoryBudget.
std::string LoadBudgetMessage();

// Reads the image data of `frame` (minimum code size byte, data sub-blocks,
// terminator) into its Pixels, de-interlacing rows, taking the frame's size
// out of budgetLeft (bytes). Pixels the data does not cover keep the fill
// value: the transparent index when the frame has transparency, else 0. Data
// that ends before the frame is complete and before its terminator gives
// the warning "Premature end of data" (once). Leaves the stream at the byte
// after the terminator. Warns kMsgMinCodeSizeBelowTwo for a minimum code
// size of 0 or 1 (decoded as written). Raises GIFException "Invalid GIF
// data" for a minimum code size above 11, "Circular decoder table entry" for data whose table
// refers back to itself, and LoadBudgetMessage() when the frame's pixels do
// not fit budgetLeft.
void DecodePixels(TGIFSubImage* frame, TStream* stream, int64_t& budgetLeft);
