// TEvent: an event that threads wait on, auto-reset (a successful wait
// clears it) or manual-reset. Timed waits go through the current clock
// (clock.h), so tests can drive them.
// Thread rule: every member may be called from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/clock.h"
#include "platform/types.h"

class TEvent : public TObject {
 public:
  TEvent(bool ManualReset, bool InitialState);
  void SetEvent();
  void ResetEvent();
  // Waits up to Timeout ms (INFINITE: without end).
  TWaitResult WaitFor(uint32_t Timeout = INFINITE);

  // For clocks: consumes the event when it is set (auto-reset) and answers
  // whether it was set.
  bool TryConsume();
  // For clocks: a real wait until the event is set or Deadline passes, or,
  // with no deadline, until it is set or Wake() is called.
  bool WaitUntil(const std::chrono::steady_clock::time_point* Deadline);
  // Wakes real waiters so they look at the clock again.
  void Wake();

 private:
  bool manual_reset_;
  bool signaled_;
  uint64_t wake_count_ = 0;
  std::mutex lock_;
  std::condition_variable changed_;
};
