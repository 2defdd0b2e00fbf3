/*
 * Serializes the extension blocks that precede a frame. The base writes or checks the introducer
 * and label and leaves the body to each subclass. The graphic control block keeps its frame's
 * ControlExtension and HasTransparency in step with itself. Plain text and comment blocks store
 * fixed fields and text sub-blocks through gif_io. Each ClassInfo pairs a name with a CreateFor
 * factory and ResolveOwnClass.
 */
#include "gif/gif_extensions.h"

#include "gif/gif_color_map.h"
#include "gif/gif_list.h"
#include "gif/gif_messages.h"
#include "gif/gif_stream_io.h"
#include "gif/gif_sub_image.h"
#include "platform/gif_exception.h"

// The stream is ignored, so these classes never look past the label.
TGIFExtensionClassRef ResolveOwnClass(TGIFExtensionClassRef self, TStream*) { return self; }

TGIFExtension::TGIFExtension(TGIFSubImage* frame)
    : TGIFItem(frame ? frame->OwnerImage : nullptr), OwnerFrame(frame) {}

TGIFExtension::~TGIFExtension() {
  // The list check covers a frame whose ExtensionBlocks is already gone; otherwise the list would
  // keep a pointer to a freed block.
  if (OwnerFrame != nullptr && OwnerFrame->ExtensionBlocks)
    OwnerFrame->ExtensionBlocks->Detach(this);
}

void TGIFExtension::WriteTo(TStream* stream) {
  const uint8_t head[2] = {kExtensionIntroducer, LabelByte()};
  stream->WriteBuffer(head, 2);
  WriteBody(stream);
}

void TGIFExtension::ReadFrom(TStream* stream) {
  uint8_t head[2];
  gif_io::ReadExact(stream, head, 2);
  if (head[0] != kExtensionIntroducer) throw GIFException(kMsgInvalidIntroducer);
  if (head[1] != LabelByte()) throw GIFException(kMsgExtensionLabelMismatch);
  ReadBody(stream);
}

// ---- Graphic control ----

namespace {
template <typename T>
TGIFExtension* CreateFor(TGIFSubImage* frame) {
  return new T(frame);
}
}  // namespace

const TGIFExtensionClass TGIFGraphicControlExtension::ClassInfo = {
    "TGIFGraphicControlExtension", &CreateFor<TGIFGraphicControlExtension>, &ResolveOwnClass};

TGIFGraphicControlExtension::TGIFGraphicControlExtension(TGIFSubImage* frame)
    : TGIFExtension(frame) {
  // Only the first control block made for a frame becomes its ControlExtension; later ones are
  // plain blocks.
  if (frame != nullptr && frame->ControlExtension == nullptr) frame->ControlExtension = this;
}

TGIFGraphicControlExtension::~TGIFGraphicControlExtension() {
  if (OwnerFrame == nullptr) return;
  if (TransparentFlag()) OwnerFrame->HasTransparency = false;
  if (OwnerFrame->ControlExtension == this) OwnerFrame->ControlExtension = nullptr;
}

void TGIFGraphicControlExtension::SetTransparentFlag(bool on) {
  if (on)
    ControlBlock.ControlFlags |= kControlTransparent;
  else
    ControlBlock.ControlFlags &= static_cast<uint8_t>(~kControlTransparent);
  if (OwnerFrame != nullptr) OwnerFrame->HasTransparency = on;
}

void TGIFGraphicControlExtension::SetTransparentIndex(int index) {
  if (OwnerFrame != nullptr) {
    const TGIFColorMap* table = OwnerFrame->ActiveColorMap();
    // The index is checked only against a table with entries: with 16 entries, index 20 warns and
    // stores 0. The cast keeps the low byte, so 300 with no table stores 44.
    if (table != nullptr && table->EntryCount > 0 && index >= table->EntryCount) {
      ReportWarning(1, kMsgInvalidColorIndex);
      index = 0;
    }
  }
  ControlBlock.TransparentIndex = static_cast<uint8_t>(index);
}

void TGIFGraphicControlExtension::SetFrameDisposal(uint8_t disposal) {
  // Clears bits 2-4 (0x1C) and puts the low three bits of disposal there: 2 gives 0x08, and 9
  // keeps only 1.
  ControlBlock.ControlFlags =
      static_cast<uint8_t>((ControlBlock.ControlFlags & ~0x1C) | ((disposal & 0x07) << 2));
}

void TGIFGraphicControlExtension::WriteBody(TStream* stream) {
  uint8_t b[6] = {ControlBlock.BlockSize, ControlBlock.ControlFlags, 0, 0,
                  ControlBlock.TransparentIndex, ControlBlock.Terminator};
  gif_io::PutU16(b + 2, ControlBlock.DelayCentiseconds);
  stream->WriteBuffer(b, 6);
}

void TGIFGraphicControlExtension::ReadBody(TStream* stream) {
  uint8_t b[6];
  // Each field takes only the bytes that arrived. The delay's low and high bytes are merged
  // separately, so a single delay byte changes only its low half.
  const int64_t got = stream->Read(b, 6);
  if (got > 0) ControlBlock.BlockSize = b[0];
  if (got > 1) ControlBlock.ControlFlags = b[1];
  if (got > 2) ControlBlock.DelayCentiseconds = (ControlBlock.DelayCentiseconds & 0xFF00) | b[2];
  if (got > 3)
    ControlBlock.DelayCentiseconds =
        static_cast<uint16_t>((ControlBlock.DelayCentiseconds & 0x00FF) | (b[3] << 8));
  if (got > 4) ControlBlock.TransparentIndex = b[4];
  if (got > 5) ControlBlock.Terminator = b[5];
  if (got < 6) ReportWarning(1, kMsgPrematureEnd);
  // A set flag marks the frame transparent, but a clear flag leaves HasTransparency as it was.
  if (TransparentFlag() && OwnerFrame != nullptr) OwnerFrame->HasTransparency = true;
}

// ---- Plain text ----

const TGIFExtensionClass TGIFTextExtension::ClassInfo = {
    "TGIFTextExtension", &CreateFor<TGIFTextExtension>, &ResolveOwnClass};

void TGIFTextExtension::WriteBody(TStream* stream) {
  // Thirteen bytes: the size, then grid left, top, width and height as 16-bit values, then the
  // cell size and the two colour indices, followed by the text as sub-blocks.
  uint8_t b[13];
  b[0] = TextGrid.BlockSize;
  gif_io::PutU16(b + 1, TextGrid.GridLeft);
  gif_io::PutU16(b + 3, TextGrid.GridTop);
  gif_io::PutU16(b + 5, TextGrid.GridWidth);
  gif_io::PutU16(b + 7, TextGrid.GridHeight);
  b[9] = TextGrid.CellWidth;
  b[10] = TextGrid.CellHeight;
  b[11] = TextGrid.ForegroundIndex;
  b[12] = TextGrid.BackgroundIndex;
  stream->WriteBuffer(b, 13);
  gif_io::WriteTextSubBlocks(stream, TextLines);
}

void TGIFTextExtension::ReadBody(TStream* stream) {
  uint8_t b[13];
  // The grid is read with ReadExact, without the short-read tolerance of the control block.
  gif_io::ReadExact(stream, b, 13);
  TextGrid.BlockSize = b[0];
  TextGrid.GridLeft = gif_io::GetU16(b + 1);
  TextGrid.GridTop = gif_io::GetU16(b + 3);
  TextGrid.GridWidth = gif_io::GetU16(b + 5);
  TextGrid.GridHeight = gif_io::GetU16(b + 7);
  TextGrid.CellWidth = b[9];
  TextGrid.CellHeight = b[10];
  TextGrid.ForegroundIndex = b[11];
  TextGrid.BackgroundIndex = b[12];
  TextLines = gif_io::ReadTextSubBlocks(stream);
}

// ---- Comment ----

const TGIFExtensionClass TGIFCommentExtension::ClassInfo = {
    "TGIFCommentExtension", &CreateFor<TGIFCommentExtension>, &ResolveOwnClass};

void TGIFCommentExtension::WriteBody(TStream* stream) {
  gif_io::WriteTextSubBlocks(stream, CommentLines);
}

void TGIFCommentExtension::ReadBody(TStream* stream) {
  CommentLines = gif_io::ReadTextSubBlocks(stream);
}
