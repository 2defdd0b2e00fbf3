// Basic value types shared by the whole platform layer: colours, points,
// rectangles, the root object class and the event signatures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// A platform colour: 0x00BBGGRR (red in the low byte).
using TColor = uint32_t;

constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b) {
  return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}
constexpr uint8_t GetRValue(TColor c) { return uint8_t(c & 0xFF); }
constexpr uint8_t GetGValue(TColor c) { return uint8_t((c >> 8) & 0xFF); }
constexpr uint8_t GetBValue(TColor c) { return uint8_t((c >> 16) & 0xFF); }

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
// "No colour" marker used by transparent-colour settings.
constexpr TColor clNone = 0x1FFFFFFF;
// System colours: the high bit marks an index into the desktop's colour
// scheme; ColorToRGB answers the actual colour.
constexpr TColor clWindowText = 0x80000008;
constexpr TColor clWindow = 0x80000005;
constexpr TColor clBtnFace = 0x8000000F;
constexpr TColor clHighlight = 0x8000000D;
// The colour a TColor stands for: system colours resolved (window white,
// window text black, button face 0xF0F0F0, highlight 0xD77800), others kept.
TColor ColorToRGB(TColor Color);

struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// A rectangle with exclusive right and bottom edges.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

constexpr TRect Rect(int left, int top, int right, int bottom) {
  return TRect{left, top, right, bottom};
}
constexpr TPoint Point(int x, int y) { return TPoint{x, y}; }

// Root of the class tree: gives every object a virtual destructor and a
// class name for messages.
class TObject {
 public:
  virtual ~TObject() = default;
  // The class name as written in the source ("TBitmap").
  virtual std::string ClassName() const;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
