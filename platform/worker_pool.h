// A fixed set of worker threads for independent jobs (the frames of a build).
//
// Thread rule: one owner thread calls Run and destroys the pool. A job runs on
// some worker and may touch only what it was given; what it returns (or
// raises) reaches the owner through the future, which orders everything the
// job did before whatever the owner does after get(). Jobs never wait for one
// another, so an owner waiting on any future always sees it finish.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TWorkerPool {
 public:
  // `threads` workers; with 0 every job runs at once on the caller of Run.
  explicit TWorkerPool(int threads);
  // Lets the queued jobs finish, then joins the workers.
  ~TWorkerPool();
  TWorkerPool(const TWorkerPool&) = delete;
  TWorkerPool& operator=(const TWorkerPool&) = delete;

  int Threads() const { return static_cast<int>(workers_.size()); }

  // Queues `job`; its result, or what it raised, comes out of the future.
  template <class Job>
  auto Run(Job job) -> std::future<decltype(job())> {
    auto task = std::make_shared<std::packaged_task<decltype(job())()>>(std::move(job));
    std::future<decltype(job())> result = task->get_future();
    if (workers_.empty()) {
      (*task)();
    } else {
      Queue([task] { (*task)(); });
    }
    return result;
  }

  // The worker count for frame work on this machine: one a core, at most 8.
  static int FrameThreads();

 private:
  void Queue(std::function<void()> job);
  void Work();

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;  // guarded by lock_
  bool stopping_ = false;                   // guarded by lock_
  std::vector<std::thread> workers_;
};
