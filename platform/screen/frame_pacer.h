// The pace of a screen grab: one picture per slot of the rate asked, the
// slots counted from the first picture. A grab that wakes late takes its
// picture at once and goes on with the next slot still ahead, instead of
// taking the slots it missed back to back: pictures taken back to back show
// the same moment twice and leave the missed moment a hole all the same.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

class TFramePacer {
 public:
  explicit TFramePacer(int frames_per_second)
      : period_(std::chrono::microseconds(1000000 / frames_per_second)) {}

  // Sleeps until the next slot (not at all for the first, or when late) and
  // gives the time it woke, in microseconds on the steady clock.
  int64_t WaitForNextSlot() {
    using TClock = std::chrono::steady_clock;
    TClock::time_point now = TClock::now();
    if (slots_ == 0) {
      start_ = now;
    } else {
      const TClock::time_point due = start_ + slots_ * period_;
      if (now < due) {
        std::this_thread::sleep_until(due);
        now = TClock::now();
      } else {
        slots_ = (now - start_) / period_;  // the slots missed are let go
      }
    }
    ++slots_;
    return std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  }

 private:
  std::chrono::steady_clock::duration period_;
  std::chrono::steady_clock::time_point start_{};
  int64_t slots_ = 0;
};
