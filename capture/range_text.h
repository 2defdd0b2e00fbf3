// Range arithmetic of the sequence capture: how many frames a range holds, where
// each frame is taken, the caption of its list item and the two-line range text.
// Positions are milliseconds (32-bit signed); all divisions truncate toward zero.
#pragma once

#include <cstdint>
#include <string>

// (endpos - startpos) div latency; 0 when the latency is not positive, so a
// latency the user is still typing never reaches a division.
int32_t FrameCountOf(int32_t startpos, int32_t endpos, int32_t latency);

// Position of frame n (counted from 1) in 100 ns units: (startpos + (n - 1) * latency) * 10000,
// computed in 64 bits.
int64_t FrameSeekUnits(int32_t startpos, int32_t n, int32_t latency);

// Position of frame n in milliseconds: startpos + (n - 1) * latency, saturated
// to the 32-bit range.
int32_t FramePositionMs(int32_t startpos, int32_t n, int32_t latency);

// Caption of frame n's list item: n and the time it was taken at,
// "H:MM:SS.mmm", e.g. "2 (0:00:00.250)".
std::string FrameCaption(int32_t n, int32_t startpos, int32_t latency);

// "0:00:01.0 <-->0:00:03.5" + line break + "[10Frames,0:00:02.5]".
std::string RangeText(int32_t startpos, int32_t endpos, int32_t latency);
