// Extension blocks that precede a frame's image: the base TGIFExtension, graphic control,
// plain text and comment extensions, and the class references the registries and the reader
// use to create an extension from its label. Application extensions are in
// gif/gif_app_extensions.h.
//
// Ownership: a frame's ExtensionBlocks owns its extensions; an extension freed directly
// removes itself from that list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gif/gif_item.h"
#include "gif/gif_types.h"

class TGIFSubImage;
class TGIFExtension;

// A class reference: what the registries map labels and identities to. Create makes an
// instance for a frame; ResolveClass may, from the bytes after the label, name a more specific
// class (or none when the bytes cannot say).
struct TGIFExtensionClass {
  const char* Name;
  TGIFExtension* (*Create)(TGIFSubImage* frame);
  const TGIFExtensionClass* (*ResolveClass)(const TGIFExtensionClass* self, TStream* stream);
};
using TGIFExtensionClassRef = const TGIFExtensionClass*;

// The base answer of ResolveClass: the class itself.
TGIFExtensionClassRef ResolveOwnClass(TGIFExtensionClassRef self, TStream* stream);

class TGIFExtension : public TGIFItem {
 public:
  explicit TGIFExtension(TGIFImage* image) : TGIFItem(image), OwnerFrame(nullptr) {}
  // Sets OwnerImage to the frame's image.
  explicit TGIFExtension(TGIFSubImage* frame);
  // Removes itself from its frame's ExtensionBlocks.
  ~TGIFExtension() override;

  virtual uint8_t LabelByte() const = 0;
  virtual TGIFExtensionClassRef ClassRef() const = 0;
  // Every extension needs GIF89a.
  TGIFFormatVersion RequiredVersion() override { return fv89a; }

  // 0x21, the label, then the body.
  void WriteTo(TStream* stream) override;
  // Checks the introducer ("Invalid extension introducer") and the label ("Internal error:
  // Extension Instance does not match Extension Label"), then reads the body.
  void ReadFrom(TStream* stream) override;

  std::string ClassName() const override { return ClassRef()->Name; }

  TGIFSubImage* OwnerFrame;  // not owned

 protected:
  virtual void WriteBody(TStream* stream) = 0;
  virtual void ReadBody(TStream* stream) = 0;
};

// Delay, disposal, user input flag and transparency of a frame.
class TGIFGraphicControlExtension : public TGIFExtension {
 public:
  static const TGIFExtensionClass ClassInfo;

  // Becomes the frame's ControlExtension when the frame has none; the caller appends it to
  // the frame's ExtensionBlocks.
  explicit TGIFGraphicControlExtension(TGIFSubImage* frame);
  // Clears the frame's HasTransparency when its own flag is set, and the frame's
  // ControlExtension when that is this block.
  ~TGIFGraphicControlExtension() override;

  uint8_t LabelByte() const override { return kLabelGraphicControl; }
  TGIFExtensionClassRef ClassRef() const override { return &ClassInfo; }

  bool TransparentFlag() const { return (ControlBlock.ControlFlags & kControlTransparent) != 0; }
  // Sets or clears the flag and copies it into the frame's HasTransparency.
  void SetTransparentFlag(bool on);
  uint8_t TransparentIndex() const { return ControlBlock.TransparentIndex; }
  // Stores index; beyond the frame's active table (when it has entries) warns "Invalid color
  // index" and stores 0.
  void SetTransparentIndex(int index);
  uint16_t DelayCentiseconds() const { return ControlBlock.DelayCentiseconds; }
  void SetDelayCentiseconds(uint16_t delay) { ControlBlock.DelayCentiseconds = delay; }
  // Bits 2-4 of the flags; values 4..7 are kept as they are.
  uint8_t FrameDisposal() const { return (ControlBlock.ControlFlags >> 2) & 0x07; }
  void SetFrameDisposal(uint8_t disposal);
  bool WaitsForInput() const { return (ControlBlock.ControlFlags & kControlUserInput) != 0; }

  TGIFControlBlock ControlBlock;

 protected:
  // The six held bytes, block size byte included, as they are.
  void WriteBody(TStream* stream) override;
  // Six bytes; fewer is a warning ("Premature end of data") and keeps what arrived.
  void ReadBody(TStream* stream) override;
};

// Plain text drawn over a grid of character cells.
class TGIFTextExtension : public TGIFExtension {
 public:
  static const TGIFExtensionClass ClassInfo;
  using TGIFExtension::TGIFExtension;

  uint8_t LabelByte() const override { return kLabelPlainText; }
  TGIFExtensionClassRef ClassRef() const override { return &ClassInfo; }

  std::vector<std::string> TextLines;
  TGIFTextGrid TextGrid;

 protected:
  void WriteBody(TStream* stream) override;
  void ReadBody(TStream* stream) override;
};

class TGIFCommentExtension : public TGIFExtension {
 public:
  static const TGIFExtensionClass ClassInfo;
  using TGIFExtension::TGIFExtension;

  uint8_t LabelByte() const override { return kLabelComment; }
  TGIFExtensionClassRef ClassRef() const override { return &ClassInfo; }

  std::vector<std::string> CommentLines;

 protected:
  void WriteBody(TStream* stream) override;
  void ReadBody(TStream* stream) override;
};
