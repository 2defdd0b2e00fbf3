// How the texts of the window's spin edits become numbers for the build and the
// preview. BuildZoomPercent turns a zoom text into the build's number; the preview
// uses spin-edit values.
#pragma once

#include <optional>
#include <string>

// The text read as a decimal integer (leading blanks and a sign allowed), or
// nothing when it is not one or does not fit 32 bits.
std::optional<int> ParseDecimal(const std::string& text);

// A spin edit's value: the text as a decimal integer, or its minimum when the text
// is not a number.
int SpinEditValue(const std::string& text, int minimum);

// The build's zoom: nothing (keep the size) when the text is empty, a single
// blank or "100"; otherwise the percentage. A text that is not a whole number
// raises EConvertError.
std::optional<int> BuildZoomPercent(const std::string& text);

// "'abc' is not a valid integer value": the message a non-number raises.
std::string NotAnIntegerMessage(const std::string& text);

// Size after a zoom of `percent`: side * percent div 100.
int ZoomedSide(int side, int percent);
