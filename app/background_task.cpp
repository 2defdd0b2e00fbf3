#include "app/background_task.h"

TBackgroundTask::TBackgroundTask(TWork work) : TThread(true), work_(std::move(work)) { Start(); }

TBackgroundTask::~TBackgroundTask() {
  Cancel();
  TerminateAndWait();
}

void TBackgroundTask::Execute() {
  try {
    work_(*this);
  } catch (...) {
    // The work says what went wrong through its own steps.
  }
}

void TBackgroundTask::Deliver(const std::function<void()>& step) {
  if (Cancelled()) return;
  // Cancel() runs on the window's thread too, so the step sees it exactly.
  Synchronize([this, &step] {
    if (!Cancelled()) step();
  });
}

void TNewestTask::Start(TBackgroundTask::TWork work) {
  Cancel();
  running_ = std::make_unique<TBackgroundTask>(std::move(work));
}

void TNewestTask::Cancel() {
  std::erase_if(ending_, [](const std::unique_ptr<TBackgroundTask>& task) { return task->Done(); });
  if (!running_) return;
  running_->Cancel();
  ending_.push_back(std::move(running_));
}
