// Numbers and texts of the build: the delay of every frame and the progress texts.
#pragma once

#include <string>

inline constexpr char kBuildFinishedText[] = "Build Animation GIF Finished";
inline constexpr char kBuildCancelledText[] = "The build was cancelled";

// GIF delay in hundredths of a second: latency div 10 (25 ms gives 2).
int DelayOfLatency(int latency_ms);

// Progress percentage of item i (from 0) of n: i * 100 div n.
int BuildPercent(int i, int n);

// "i/N p%", e.g. "3/10 30%".
std::string BuildProgressText(int i, int n);
