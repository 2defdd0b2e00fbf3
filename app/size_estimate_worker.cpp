#include "app/size_estimate_worker.h"

#include <exception>

#include "app/size_estimate.h"
#include "platform/exceptions.h"

TSizeEstimateWorker::TSizeEstimateWorker(QObject* owner, TDone done) : QObject(owner), done_(std::move(done)) {}

TSizeEstimateWorker::~TSizeEstimateWorker() {
  for (const auto& job : jobs_) job->cancelled = true;
  for (const auto& job : jobs_) job->thread.join();
}

void TSizeEstimateWorker::Request(TFrameList list, TFrameOptions options, int32_t latency_ms) {
  Cancel();
  JoinFinished();
  const uint64_t request = ++newest_;
  waiting_ = true;
  auto job = std::make_unique<TJob>();
  TJob* running = job.get();
  running->thread = std::thread([this, running, request, list = std::move(list), options = std::move(options),
                                 latency_ms] {
    std::optional<uint64_t> bytes;
    bool cancelled = false;
    try {
      bytes = EstimateGifSize(list, options, latency_ms, &running->cancelled);
    } catch (const EAbort&) {
      cancelled = true;
    } catch (const std::exception&) {
    }
    // The owner joins every thread before it goes, so it is here to post to.
    if (!cancelled)
      QMetaObject::invokeMethod(this, [this, request, bytes] { Deliver(request, bytes); }, Qt::QueuedConnection);
    running->finished = true;
  });
  jobs_.push_back(std::move(job));
}

void TSizeEstimateWorker::Cancel() {
  for (const auto& job : jobs_) job->cancelled = true;
  waiting_ = false;
}

void TSizeEstimateWorker::Deliver(uint64_t request, std::optional<uint64_t> bytes) {
  JoinFinished();
  if (request != newest_ || !waiting_) return;  // a newer request, or a cancel, came since
  waiting_ = false;
  done_(bytes);
}

// Threads that have ended are joined and forgotten; running ones stay.
void TSizeEstimateWorker::JoinFinished() {
  std::erase_if(jobs_, [](const std::unique_ptr<TJob>& job) {
    if (!job->finished) return false;
    job->thread.join();
    return true;
  });
}
