// All time access of the system goes through one small clock: the
// millisecond timer, sleeping, and timed waits on events. The real clock is
// the default; tests install a ManualClock to drive time themselves.
// Thread rule: SetClock while no other thread uses the clock (at the start
// and end of a test); the clocks themselves are safe to use from any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

class TEvent;

constexpr uint32_t INFINITE = 0xFFFFFFFF;

enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; wraps around after 49 days.
  virtual uint32_t NowMs() = 0;
  // Gives up the processor for Ms milliseconds (0: just yields).
  virtual void SleepMs(uint32_t Ms) = 0;
  // Waits until Event is set (consuming it if auto-reset) or TimeoutMs pass
  // (INFINITE: no time-out).
  virtual TWaitResult WaitForEvent(TEvent& Event, uint32_t TimeoutMs) = 0;
};

// The machine's monotonic clock and real waits.
class SystemClock : public Clock {
 public:
  uint32_t NowMs() override;
  void SleepMs(uint32_t Ms) override;
  TWaitResult WaitForEvent(TEvent& Event, uint32_t TimeoutMs) override;
};

// Time that moves only when told to. Sleeps move it at once by their
// length. Timed waits on an event that is not set either move time by
// their time-out at once (AutoAdvance, the default) or block until
// Advance reaches their end or the event is set. Waits without time-out
// block until the event is set. Every sleep and timed wait is recorded.
class ManualClock : public Clock {
 public:
  explicit ManualClock(uint32_t StartMs = 0) : now_(StartMs) {}
  uint32_t NowMs() override;
  void SleepMs(uint32_t Ms) override;
  TWaitResult WaitForEvent(TEvent& Event, uint32_t TimeoutMs) override;

  void Advance(uint32_t Ms);
  void SetAutoAdvance(bool Value);
  struct Record {
    enum Kind { kSleep, kWait } kind;
    uint32_t ms;
  };
  std::vector<Record> Records();
  void ClearRecords();
  // Blocks (really) until some thread is in a blocking wait on this clock.
  void WaitUntilSomeoneWaits();

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  uint32_t now_;
  bool auto_advance_ = true;
  int blocked_waiters_ = 0;
  std::vector<Record> records_;
};

// The clock in use; never null. SetClock(nullptr) restores the real clock.
Clock& CurrentClock();
void SetClock(Clock* NewClock);

// The millisecond multimedia timer and sleep, through the current clock.
uint32_t timeGetTime();
void Sleep(uint32_t Ms);
