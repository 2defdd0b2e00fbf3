#include "app/size_estimate_worker.h"

#include <QTimer>

#include "app/size_estimate.h"
#include "platform/exceptions.h"

namespace {

// How often the owner's thread looks for the result while a request runs.
constexpr int kPollMs = 30;

}  // namespace

TSizeEstimateWorker::TSizeEstimateWorker(QObject* owner, TDone done)
    : QObject(owner), done_(std::move(done)), poll_(new QTimer(this)) {
  poll_->setInterval(kPollMs);
  connect(poll_, &QTimer::timeout, this, [this] { Poll(); });
}

TSizeEstimateWorker::~TSizeEstimateWorker() {
  for (const auto& job : jobs_) job->cancelled = true;
  for (const auto& job : jobs_) job->thread.join();
}

void TSizeEstimateWorker::Request(TFrameList list, TFrameOptions options, int32_t latency_ms) {
  Cancel();
  JoinFinished();
  auto job = std::make_unique<TJob>();
  TJob* running = job.get();
  running->thread = std::thread([running, list = std::move(list), options = std::move(options), latency_ms] {
    try {
      running->bytes = EstimateGifSize(list, options, latency_ms, &running->cancelled);
    } catch (...) {
      // Cancelled, or a frame file that cannot be read now: no size.
    }
    running->finished = true;
  });
  jobs_.push_back(std::move(job));
  newest_ = running;
  waiting_ = true;
  poll_->start();
}

void TSizeEstimateWorker::Cancel() {
  for (const auto& job : jobs_) job->cancelled = true;
  newest_ = nullptr;
  waiting_ = false;
}

// Gives the newest request's result once its thread has finished; older
// requests are only joined.
void TSizeEstimateWorker::Poll() {
  std::optional<std::optional<uint64_t>> result;
  if (waiting_ && newest_ && newest_->finished) {
    result = newest_->bytes;
    newest_ = nullptr;
    waiting_ = false;
  }
  JoinFinished();
  if (jobs_.empty()) poll_->stop();
  if (result) done_(*result);
}

// Threads that have ended are joined and forgotten; running ones stay.
void TSizeEstimateWorker::JoinFinished() {
  std::erase_if(jobs_, [](const std::unique_ptr<TJob>& job) {
    if (!job->finished) return false;
    job->thread.join();
    return true;
  });
}
