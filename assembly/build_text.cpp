/*
 * Integer delay and progress arithmetic for the build's texts.
 */
#include "assembly/build_text.h"

int DelayOfLatency(int latency_ms) { return latency_ms / 10; }

int BuildPercent(int i, int n) {
  // The long long product keeps i * 100 from overflowing int; n <= 0 gives 0.
  return n > 0 ? static_cast<int>(static_cast<long long>(i) * 100 / n) : 0;
}

std::string BuildProgressText(int i, int n) {
  return std::to_string(i) + "/" + std::to_string(n) + " " + std::to_string(BuildPercent(i, n)) + "%";
}
