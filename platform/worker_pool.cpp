/*
 * Runs jobs on a fixed set of threads, each looping in Work. Queue appends to jobs_ under lock_
 * and wakes one worker, and a worker takes the front job and runs it outside the lock. The
 * destructor sets stopping_, wakes every worker and joins them all.
 */
#include "platform/worker_pool.h"

#include <algorithm>

TWorkerPool::TWorkerPool(int threads) {
  workers_.reserve(static_cast<size_t>(std::max(threads, 0)));
  for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

TWorkerPool::~TWorkerPool() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

int TWorkerPool::FrameThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, 8u));
}

void TWorkerPool::Queue(std::function<void()> job) {
  {
    std::lock_guard guard(lock_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void TWorkerPool::Work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock guard(lock_);
      wake_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
      // A worker exits only once the queue is empty, so jobs queued before destruction still run.
      if (jobs_.empty()) return;  // stopping, and nothing left to do
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();  // a packaged task: what it raises goes into its future
  }
}
