// Work done away from the window's thread that hands its results back to it.
// The work runs on a thread of its own; each Deliver() runs a step on the
// window's thread (through the platform's synchronisation queue, which the
// event loop runs as soon as a step is queued once InstallGuiThreadHooks has
// bound the two, as the program does at start) and waits until it has run.
// Steps come only while the task is not cancelled: once Cancel() has
// returned on the window's thread, no step of this task runs any more.
// Thread rule: the window's thread creates, cancels and destroys the task;
// the work touches only what it was given, Cancelled(), CancelFlag() and
// Deliver(). The destructor cancels and waits for the work, running other
// queued steps meanwhile, so a work blocked in Deliver always ends.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "platform/thread.h"

class TBackgroundTask : private TThread {
 public:
  using TWork = std::function<void(TBackgroundTask& task)>;
  // Starts `work` at once. What it raises is dropped: a work that can fail
  // delivers its failure itself.
  explicit TBackgroundTask(TWork work);
  ~TBackgroundTask() override;

  // Window's thread: no step of this task runs from now on and the work is
  // asked to end; it may still be running when this returns.
  void Cancel() { cancelled_ = true; }
  bool Cancelled() const { return cancelled_.load(); }
  // The flag the work's long loops can watch between steps of their own.
  const std::atomic<bool>* CancelFlag() const { return &cancelled_; }
  // Whether the work has ended (window's thread).
  bool Done() const { return Finished(); }

  // On the work's thread: runs `step` on the window's thread unless the
  // task is cancelled by then, and waits for it.
  void Deliver(const std::function<void()>& step);

 private:
  void Execute() override;

  TWork work_;
  std::atomic<bool> cancelled_{false};
};

// The newest of a series of background tasks, for work that each new
// request makes stale: starting one cancels the one before, which then ends
// by itself while no step of it runs. The destructor cancels every task
// before waiting for any. Window's thread only.
class TNewestTask {
 public:
  TNewestTask() = default;
  ~TNewestTask() { Cancel(); }
  TNewestTask(const TNewestTask&) = delete;
  TNewestTask& operator=(const TNewestTask&) = delete;

  void Start(TBackgroundTask::TWork work);
  void Cancel();

 private:
  std::unique_ptr<TBackgroundTask> running_;
  std::vector<std::unique_ptr<TBackgroundTask>> ending_;  // cancelled; let go once done
};
