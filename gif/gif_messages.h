// The fixed English texts of the GIF library's errors and warnings. Callers and tests compare
// them exactly, so each text lives here once.
#pragma once

// Colour tables
inline constexpr const char kMsgColorTableOverflow[] = "Color table overflow";
inline constexpr const char kMsgInvalidColorIndex[] = "Invalid color index";
inline constexpr const char kMsgColorTableEmpty[] = "Color table is empty";

// Image and frames
inline constexpr const char kMsgObjectNotSupported[] = "Object type not supported for operation";
inline constexpr const char kMsgImageWidthTooSmall[] = "Image width too small for contained frames";
inline constexpr const char kMsgImageHeightTooSmall[] =
    "Image height too small for contained frames";
inline constexpr const char kMsgNoColorTable[] = "No global or local color table defined";
// Thrown as a GIFException when the image is not empty and saving to the clipboard is asked for.
inline constexpr const char kMsgClipboardStoreFailed[] = "Failed to store GIF on clipboard";
// Thrown as a GIFException by TGIFImage::LoadFromClipboardFormat, whatever format it is given.
inline constexpr const char kMsgUnsupportedClipboardFormat[] = "Unsupported clipboard format";
inline constexpr const char kMsgImageExceedsScreen[] = "Image exceeds Logical Screen size";
// 65535 is the largest value a GIF's 16-bit width and height fields can hold.
inline constexpr const char kMsgDimensionsAboveLimit[] =
    "Image dimensions above the GIF limit of 65535 pixels";

// Writing and reading blocks
inline constexpr const char kMsgUnsupportedVersion[] = "Unsupported GIF version";
inline constexpr const char kMsgInvalidSignature[] = "Invalid GIF signature";
inline constexpr const char kMsgPrematureEnd[] = "Premature end of data";
inline constexpr const char kMsgInvalidIntroducer[] = "Invalid extension introducer";
inline constexpr const char kMsgUnknownExtension[] = "Unknown extension type";
inline constexpr const char kMsgExtensionLabelMismatch[] =
    "Internal error: Extension Instance does not match Extension Label";
inline constexpr const char kMsgUnsupportedAppBlockSize[] =
    "Unsupported Application Extension block size";
inline constexpr const char kMsgInvalidGIFData[] = "Invalid GIF data";
// The text is matched exactly, so the explanation after the colon is part of what callers compare.
inline constexpr const char kMsgMinCodeSizeBelowTwo[] =
    "Minimum code size below 2: other readers refuse or decode this frame differently";
// Warned with severity 1 by the frame list reader when a block begins with neither the extension
// introducer nor the image separator; frame reading stops at that byte.
inline constexpr const char kMsgUnknownBlockType[] = "Unknown GIF block type";
// Warned with severity 1 by TGIFTrailer::ReadFrom. After an unknown block type the same byte
// reaches the trailer check, so one byte gives both warnings.
inline constexpr const char kMsgInvalidTrailer[] = "Invalid Image trailer";

// Encoders
inline constexpr const char kMsgColorNotInTable[] = "Color not in color table";
inline constexpr const char kMsgInvalidStreamOperation[] = "Invalid stream operation";

// Progress
inline constexpr const char kMsgSaving[] = "Saving...";
// Passed with LoadFromStream's starting report, each running report and the ending report; the
// ending report is sent also when reading fails.
inline constexpr const char kMsgLoading[] = "Loading...";
inline constexpr const char kMsgCopying[] = "Copying...";
inline constexpr const char kMsgConverting[] = "Converting...";
inline constexpr const char kMsgRendering[] = "Rendering...";
inline constexpr const char kMsgOptimizing[] = "Optimizing...";
