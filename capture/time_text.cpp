/*
 * Builds "H:MM:SS.T" by taking hours, minutes, seconds and tenths in turn from what remains;
 * 3723456 ms gives "1:02:03.4".
 */
#include "capture/time_text.h"

#include <cstdio>

std::string TimeToText(int32_t ms) {
  const int32_t h = ms / 3600000;
  const int32_t m = (ms - h * 3600000) / 60000;
  const int32_t s = (ms - h * 3600000 - m * 60000) / 1000;
  const int32_t t = (ms - h * 3600000 - m * 60000 - s * 1000) / 100;
  std::string text = std::to_string(h) + ":";
  if (m < 10) text += "0";
  text += std::to_string(m) + ":";
  if (s < 10) text += "0";
  text += std::to_string(s) + "." + std::to_string(t);
  return text;
}
