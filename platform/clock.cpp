/*
 * Routes timeGetTime and Sleep through a swappable Clock. A null pointer selects the machine's
 * steady clock, and SetClock installs another clock, such as a ManualClock. A ManualClock's time
 * moves only through sleeps, Advance and auto-advanced time-outs. ManualClock guards its time,
 * records and waiter count with one mutex, and it announces changes on a condition variable that
 * WaitUntilSomeoneWaits watches.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/event.h"

namespace {
SystemClock& TheSystemClock() {
  static SystemClock clock;
  return clock;
}
std::atomic<Clock*> current_clock{nullptr};
}  // namespace

uint32_t SystemClock::NowMs() {
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  // The count is truncated to 32 bits, so it wraps around.
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void SystemClock::SleepMs(uint32_t Ms) {
  if (Ms == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
  }
}

TWaitResult SystemClock::WaitForEvent(TEvent& Event, uint32_t TimeoutMs) {
  if (TimeoutMs == INFINITE) {
    // The loop repeats until WaitUntil reports the event set.
    while (!Event.WaitUntil(nullptr)) {
    }
    return wrSignaled;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  return Event.WaitUntil(&deadline) ? wrSignaled : wrTimeout;
}

uint32_t ManualClock::NowMs() {
  std::lock_guard guard(lock_);
  return now_;
}

void ManualClock::SleepMs(uint32_t Ms) {
  {
    std::lock_guard guard(lock_);
    now_ += Ms;
    records_.push_back({Record::kSleep, Ms});
  }
  // Notifying after the lock is released lets woken threads take it at once.
  changed_.notify_all();
  if (Ms == 0) std::this_thread::yield();
}

TWaitResult ManualClock::WaitForEvent(TEvent& Event, uint32_t TimeoutMs) {
  std::unique_lock guard(lock_);
  if (TimeoutMs != INFINITE) records_.push_back({Record::kWait, TimeoutMs});
  if (Event.TryConsume()) return wrSignaled;
  // With auto-advance a timed wait never blocks: a 200 ms wait on an unset event moves time by 200
  // and answers a time-out.
  if (TimeoutMs != INFINITE && auto_advance_) {
    now_ += TimeoutMs;
    changed_.notify_all();
    return wrTimeout;
  }
  uint32_t start = now_;
  // Counting this waiter and notifying is what wakes WaitUntilSomeoneWaits.
  ++blocked_waiters_;
  changed_.notify_all();
  TWaitResult result = wrSignaled;
  for (;;) {
    if (Event.TryConsume()) break;
    // Unsigned subtraction survives wrap-around: start 0xFFFFFFF0 and now 0x10 give 32 elapsed.
    if (TimeoutMs != INFINITE && now_ - start >= TimeoutMs) {
      result = wrTimeout;
      break;
    }
    // Poll the event briefly in real time; Advance and SetEvent wake us.
    guard.unlock();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
    bool set = Event.WaitUntil(&deadline);
    guard.lock();
    if (set) break;
  }
  --blocked_waiters_;
  return result;
}

void ManualClock::Advance(uint32_t Ms) {
  {
    std::lock_guard guard(lock_);
    now_ += Ms;
  }
  changed_.notify_all();
}

void ManualClock::SetAutoAdvance(bool Value) {
  std::lock_guard guard(lock_);
  auto_advance_ = Value;
}

std::vector<ManualClock::Record> ManualClock::Records() {
  std::lock_guard guard(lock_);
  return records_;
}

void ManualClock::ClearRecords() {
  std::lock_guard guard(lock_);
  records_.clear();
}

void ManualClock::WaitUntilSomeoneWaits() {
  std::unique_lock guard(lock_);
  changed_.wait(guard, [&] { return blocked_waiters_ > 0; });
}

Clock& CurrentClock() {
  Clock* clock = current_clock.load(std::memory_order_acquire);
  return clock != nullptr ? *clock : TheSystemClock();
}

void SetClock(Clock* NewClock) { current_clock.store(NewClock, std::memory_order_release); }

uint32_t timeGetTime() { return CurrentClock().NowMs(); }
void Sleep(uint32_t Ms) { CurrentClock().SleepMs(Ms); }
