// How the times of a screen recording's pictures become the frame list's
// delays and the count of frames dropped. Times are in microseconds since
// the recording's first picture.
#pragma once

#include <cstdint>
#include <vector>

// True when a picture taken at `time_us` is kept after the last kept one,
// taken at `last_kept_us`: it comes at least half an interval later. A grab
// that fell behind catches up with pictures back to back, which show the
// same moment as the one before them.
bool KeepsPicture(int64_t last_kept_us, int64_t time_us, int64_t interval_us);

// The frames a steady rate would have given from the first picture to the
// one at `last_time_us`, less the `kept` pictures: the frames dropped. Zero
// when nothing was kept.
int DroppedFrames(int kept, int64_t last_time_us, int64_t interval_us);

// The delay of each kept picture in milliseconds, in whole hundredths of a
// second (the GIF's unit): each picture lasts until the next one, the times
// rounded to hundredths first so that the delays add up to the recording's
// length; the last lasts one interval. Never below 10 ms (no delay at all
// would mean "take the build's latency").
std::vector<int32_t> DelaysOfTimes(const std::vector<int64_t>& times_us, int64_t interval_us);
