// Sizes in bytes as the command line reads and shows them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A size as the user writes it: a number of bytes ("100000"), or a number
// (decimals allowed) with a unit: kB, MB, GB count thousands ("2MB" is
// 2 000 000), KiB, MiB, GiB and the single letters K (or k), M, G count
// 1024s ("2M" and "2MiB" are 2 097 152). Nothing when the text is none of
// these, or not at least one byte.
std::optional<int64_t> ParseByteSize(const std::string& text);

// The lines of a command's help that say how sizes are written.
extern const char kByteSizeUsage[];

// A size for people, in thousands: "812 B", "812 KB", "1.2 MB", "3.4 GB".
std::string ByteSizeText(int64_t bytes);
