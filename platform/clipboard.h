// Clipboard formats, global memory blocks and an in-process clipboard, as
// the picture classes exchange them. Format numbers: the platform's own
// (CF_BITMAP, CF_DIB, CF_PALETTE) and, from 0xC000 on, one number per
// registered name (the same name always gets the same number).
// Memory block and clipboard handles are numbers that are never reused;
// a freed block is recognised and refused.
// Why it is here: the GIF library registers its "GIF Image" clipboard format
// and puts images on the clipboard and takes them off (gif/gif_clipboard.cpp,
// tested there); the program's window does not use this clipboard.
// Thread rule: every function may be called from any thread (locked).
#pragma once

#include <cstddef>
#include <string>

#include "platform/graphic.h"

constexpr TClipboardFormat CF_BITMAP = 2;
constexpr TClipboardFormat CF_DIB = 8;
constexpr TClipboardFormat CF_PALETTE = 9;

// The number of a named format (0 for an empty name).
TClipboardFormat RegisterClipboardFormat(const std::string& Name);
// The name of a registered format ("" for others).
std::string GetClipboardFormatName(TClipboardFormat Format);

// Global memory blocks: allocate, lock for access, unlock, size, free.
constexpr unsigned GMEM_FIXED = 0x0000;
constexpr unsigned GMEM_MOVEABLE = 0x0002;
constexpr unsigned GMEM_ZEROINIT = 0x0040;
constexpr unsigned GMEM_DDESHARE = 0x2000;
constexpr unsigned GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
// A block of Bytes bytes (zero-filled), or 0 when it cannot be had.
THandle GlobalAlloc(unsigned Flags, size_t Bytes);
// The block's bytes (valid until GlobalFree), or null for a dead handle.
void* GlobalLock(THandle Block);
bool GlobalUnlock(THandle Block);
size_t GlobalSize(THandle Block);
// Frees the block; answers 0 on success, the handle when it was dead.
THandle GlobalFree(THandle Block);

// The clipboard of this process. SetClipboardData takes ownership of a
// memory block (formats other than CF_BITMAP and CF_PALETTE) or of a bitmap
// or palette handle (passed as a THandle); EmptyClipboard frees them.
bool OpenClipboard(void* Owner);
bool CloseClipboard();
bool EmptyClipboard();
THandle SetClipboardData(TClipboardFormat Format, THandle Data);
// The data of a format (still owned by the clipboard), or 0.
THandle GetClipboardData(TClipboardFormat Format);
bool IsClipboardFormatAvailable(TClipboardFormat Format);
