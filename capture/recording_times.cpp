/*
 * Turns the microsecond times of recorded pictures into keep decisions, a dropped-frame count and
 * delays, each measured against the frame interval.
 */
#include "capture/recording_times.h"

#include <algorithm>

namespace {

// `time_us` to the nearest hundredth of a second.
int64_t Hundredths(int64_t time_us) {
  // Half a hundredth is added before dividing: 14,999 us gives 1, and 15,000 us gives 2.
  return (time_us + 5000) / 10000;
}

}  // namespace

bool KeepsPicture(int64_t last_kept_us, int64_t time_us, int64_t interval_us) {
  return 2 * (time_us - last_kept_us) >= interval_us;
}

int DroppedFrames(int kept, int64_t last_time_us, int64_t interval_us) {
  if (kept <= 0 || interval_us <= 0) return 0;
  // The last time is rounded to whole intervals, and the first picture is added: a last time of
  // 1,000,000 us at an interval of 100,000 gives 11 steady frames, so 9 kept means 2 dropped.
  const int64_t steady = (last_time_us + interval_us / 2) / interval_us + 1;
  return static_cast<int>(std::max<int64_t>(steady - kept, 0));
}

std::vector<int32_t> DelaysOfTimes(const std::vector<int64_t>& times_us, int64_t interval_us) {
  std::vector<int32_t> delays(times_us.size());
  for (size_t i = 0; i < times_us.size(); ++i) {
    const int64_t end = i + 1 < times_us.size() ? Hundredths(times_us[i + 1])
                                                : Hundredths(times_us[i] + interval_us);
    const int64_t hundredths = std::max<int64_t>(end - Hundredths(times_us[i]), 1);
    // The cap of 655,350 ms is 65,535 hundredths.
    delays[i] = static_cast<int32_t>(std::min<int64_t>(hundredths * 10, 655350));
  }
  return delays;
}
