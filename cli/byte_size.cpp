/*
 * Converts size texts to byte counts and byte counts to short texts. ParseByteSize splits the text
 * into a leading number and a unit suffix, which must match a table entry exactly, case included.
 * ByteSizeText picks B, KB, MB or GB by fixed thresholds.
 */
#include "cli/byte_size.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

const char kByteSizeUsage[] =
    "SIZE is bytes, or a number with a unit: kB, MB, GB count thousands\n"
    "(2MB = 2000000), K, M, G, KiB, MiB, GiB count 1024s (2M = 2MiB = 2097152).\n";

std::optional<int64_t> ParseByteSize(const std::string& text) {
  // Digits and one decimal point only: no sign, no exponent, no hexadecimal.
  size_t digits = 0;
  bool point = false;
  // A second point ends the number, so "1.2.3MB" leaves ".3MB" as the unit and is rejected.
  while (digits < text.size() && ((text[digits] >= '0' && text[digits] <= '9') || (text[digits] == '.' && !point))) {
    point = point || text[digits] == '.';
    ++digits;
  }
  if (digits == 0 || text.substr(0, digits) == ".") return std::nullopt;
  const double number = std::strtod(text.substr(0, digits).c_str(), nullptr);
  static const std::pair<const char*, double> kUnits[] = {
      {"", 1},          {"B", 1},
      {"kB", 1e3},      {"KB", 1e3},        {"MB", 1e6},        {"GB", 1e9},
      {"K", 1024.0},    {"k", 1024.0},      {"M", 1048576.0},   {"G", 1073741824.0},
      {"KiB", 1024.0},  {"MiB", 1048576.0}, {"GiB", 1073741824.0},
  };
  const std::string unit = text.substr(digits);
  for (const auto& [name, scale] : kUnits) {
    if (unit != name) continue;
    // The product is floored to whole bytes. "1.5k" is 1536, while "0.5B" floors to 0 and is
    // rejected.
    const double bytes = std::floor(number * scale);
    if (bytes < 1 || bytes > 1e15) return std::nullopt;
    return int64_t(bytes);
  }
  return std::nullopt;
}

std::string ByteSizeText(int64_t bytes) {
  char text[32];
  if (bytes < 1000) {
    std::snprintf(text, sizeof text, "%lld B", static_cast<long long>(bytes));
  } else if (bytes < 999500) {
    std::snprintf(text, sizeof text, "%lld KB", static_cast<long long>((bytes + 500) / 1000));
  } else if (bytes < 1000000000) {
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / 1e6);
  } else {
    std::snprintf(text, sizeof text, "%.1f GB", double(bytes) / 1e9);
  }
  return text;
}
