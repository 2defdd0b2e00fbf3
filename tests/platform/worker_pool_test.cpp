/*
 * Checks that TWorkerPool runs its jobs on its own threads and hands each job's result or
 * exception back through a std::future. With zero threads the jobs run on the caller, and jobs
 * still queued when the pool is destroyed are run before it goes.
 */
#include "platform/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(ThreadsWorkerPool, JobsRunOnWorkersAndTheirResultsAndErrorsComeBack) {
  for (int threads : {0, 1, 3}) {
    std::atomic<int> off_caller{0};
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::future<int>> results;
    {
      TWorkerPool pool(threads);
      EXPECT_EQ(pool.Threads(), threads);
      for (int i = 0; i < 50; ++i) {
        results.push_back(pool.Run([i, caller, &off_caller] {
          if (std::this_thread::get_id() != caller) ++off_caller;
          if (i == 7) throw std::runtime_error("seven");
          return i * i;
        }));
      }
      // Job 7's exception comes out of get() on its own future; the other 49 results are untouched
      // by it.
      EXPECT_THROW(results[7].get(), std::runtime_error);
      for (int i = 0; i < 50; ++i) {
        if (i != 7) {
          EXPECT_EQ(results[i].get(), i * i) << threads;
        }
      }
    }  // the pool joins its workers here
    // With 0 threads every job ran on the caller, so none counts; with 1 or 3, all 50 ran on
    // workers.
    EXPECT_EQ(off_caller.load(), threads == 0 ? 0 : 50) << threads;
  }
}

TEST(ThreadsWorkerPool, QueuedJobsFinishBeforeThePoolGoes) {
  std::atomic<int> done{0};
  {
    TWorkerPool pool(2);
    // The futures are dropped unread, yet all 20 jobs run before the destructor returns.
    for (int i = 0; i < 20; ++i) pool.Run([&done] { ++done; });  // futures dropped at once
  }
  EXPECT_EQ(done.load(), 20);
}

}  // namespace
