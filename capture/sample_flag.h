// The sample flag: cleared by the capture loop before each seek, set by the
// sample grabber's callback on the media streaming thread.
//
// Thread rule: Set() may be called from any thread; Clear(), IsSet() and WaitFor()
// from the thread that drives the capture. Waiting ends as soon as the flag is set,
// so a capture never idles out the rest of a polling period.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class TSampleFlag {
 public:
  static constexpr int32_t kArrived = 100;

  void Clear() {
    std::lock_guard lock(mutex_);
    value_ = 0;
  }

  // Called for every sample that passes the grabber: stores 100 and wakes a waiter.
  void Set() {
    {
      std::lock_guard lock(mutex_);
      value_ = kArrived;
    }
    arrived_.notify_all();
  }

  int32_t Value() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  bool IsSet() const { return Value() != 0; }

  // Waits at most `ms` milliseconds for the flag; true when it is set.
  bool WaitFor(int ms) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return value_ != 0; });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  int32_t value_ = 0;
};
