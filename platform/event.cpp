/*
 * The event's state is a signaled flag and a wake counter, both guarded by one mutex; SetEvent and
 * Wake notify every waiter, and successful waits clear the flag only for auto-reset events.
 */
#include "platform/event.h"

TEvent::TEvent(bool ManualReset, bool InitialState)
    : manual_reset_(ManualReset), signaled_(InitialState) {}

void TEvent::SetEvent() {
  {
    std::lock_guard guard(lock_);
    signaled_ = true;
  }
  changed_.notify_all();
}

void TEvent::ResetEvent() {
  std::lock_guard guard(lock_);
  signaled_ = false;
}

TWaitResult TEvent::WaitFor(uint32_t Timeout) { return CurrentClock().WaitForEvent(*this, Timeout); }

bool TEvent::TryConsume() {
  std::lock_guard guard(lock_);
  if (!signaled_) return false;
  if (!manual_reset_) signaled_ = false;
  return true;
}

bool TEvent::WaitUntil(const std::chrono::steady_clock::time_point* Deadline) {
  std::unique_lock guard(lock_);
  // A Wake after this snapshot ends the wait even though the event is still unset; the call then
  // answers false.
  uint64_t wakes = wake_count_;
  auto ready = [&] { return signaled_ || wake_count_ != wakes; };
  if (Deadline != nullptr) {
    changed_.wait_until(guard, *Deadline, ready);
  } else {
    changed_.wait(guard, ready);
  }
  if (!signaled_) return false;
  if (!manual_reset_) signaled_ = false;
  return true;
}

void TEvent::Wake() {
  {
    std::lock_guard guard(lock_);
    ++wake_count_;
  }
  changed_.notify_all();
}
