// Position texts of the player and the range marks.
#pragma once

#include <cstdint>
#include <string>

// Milliseconds as "H:MM:SS.T": hours unpadded and unlimited, tenths cut (not
// rounded). Negative values follow truncating division, digit by digit.
std::string TimeToText(int32_t ms);
