/*
 * Runs EstimateGifSize as a TNewestTask job on copies of the request and hands back the bytes, or
 * nothing, through done_.
 */
#include "app/size_estimate_worker.h"

#include "app/size_estimate.h"

void TSizeEstimateWorker::Request(TFrameList list, TFrameOptions options, int32_t latency_ms) {
  // Set before starting, so Busy stays true until the delivery clears it.
  waiting_ = true;
  task_.Start([this, list = std::move(list), options = std::move(options), latency_ms](TBackgroundTask& task) {
    std::optional<uint64_t> bytes;
    try {
      bytes = EstimateGifSize(list, options, latency_ms, task.CancelFlag());
    } catch (...) {
      // Cancelled, or a frame file that cannot be read now: no size.
    }
    task.Deliver([this, &bytes] {
      waiting_ = false;
      done_(bytes);
    });
  });
}

void TSizeEstimateWorker::Cancel() {
  task_.Cancel();
  // Cleared here, since a cancelled request gives no result to clear it.
  waiting_ = false;
}
