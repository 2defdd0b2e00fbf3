/*
 * Turns spin-edit texts into integers: ParseDecimal reads them strictly, SpinEditValue falls back
 * to a minimum, BuildZoomPercent raises on a bad zoom, and ZoomedSide applies a percentage.
 */
#include "assembly/option_text.h"

#include <climits>

#include "platform/exceptions.h"

std::optional<int> ParseDecimal(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  // Only one sign is taken; a second sign, or a blank after the sign, fails the digit check.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Blanks alone, or a sign with no digits, give nothing.
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Stopping just past INT_MAX + 1 keeps a long text from overflowing value while still letting
    // -2147483648 through.
    if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  // +2147483648 is refused here.
  if (value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

int SpinEditValue(const std::string& text, int minimum) {
  return ParseDecimal(text).value_or(minimum);
}

std::string NotAnIntegerMessage(const std::string& text) {
  return "'" + text + "' is not a valid integer value";
}

std::optional<int> BuildZoomPercent(const std::string& text) {
  // Ordinal comparison with " ": only texts that sort after a single blank zoom.
  if (!(text > std::string(" ")) || text == "100") return std::nullopt;
  const std::optional<int> percent = ParseDecimal(text);
  // Only texts that passed the check above reach here, so a lone blank never raises.
  if (!percent) throw EConvertError(NotAnIntegerMessage(text));
  return percent;
}

int ZoomedSide(int side, int percent) {
  // The product is taken in 64 bits so large sides cannot overflow, and the division truncates:
  // 333 at 50 % gives 166.
  return static_cast<int>(static_cast<long long>(side) * percent / 100);
}
