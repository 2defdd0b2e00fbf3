// The expected GIF size worked out away from the window's thread, so that
// sampling large frames never holds the window. Each request cancels the one
// before it; only the newest request's result is given, on the owner's
// thread, and the results of older ones are dropped.
// Thread rule: the owner's thread creates it, calls Request, Cancel and
// Busy, receives the result and destroys it; each request runs on a thread
// of its own that touches only its copies of the frames and options, the
// frame files and its own result, which it publishes by setting `finished`.
// The owner's thread looks for it on a short timer while a request runs, so
// nothing but that flag passes between the threads.
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "assembly/frame_treatment.h"
#include "capture/frame_list.h"

class QTimer;

class TSizeEstimateWorker : public QObject {
 public:
  // `done` receives the newest request's bytes, or nothing when the
  // estimate failed (a frame file that cannot be read).
  using TDone = std::function<void(std::optional<uint64_t> bytes)>;
  TSizeEstimateWorker(QObject* owner, TDone done);
  // Cancels every request and waits for their threads.
  ~TSizeEstimateWorker() override;

  // Starts estimating the GIF of `list` with `options`; the request before
  // is cancelled and its result will not be given.
  void Request(TFrameList list, TFrameOptions options, int32_t latency_ms);
  // Cancels the request running; no result is given until the next request.
  void Cancel();
  // Whether a request's result is still to come.
  bool Busy() const { return waiting_; }

 private:
  struct TJob {
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};     // set last: `bytes` is final then
    std::optional<uint64_t> bytes;         // the job's thread writes it before `finished`
    std::thread thread;
  };
  void Poll();
  void JoinFinished();

  TDone done_;
  QTimer* poll_;
  std::vector<std::unique_ptr<TJob>> jobs_;  // owner's thread only
  TJob* newest_ = nullptr;                   // the newest request's job, while its result is awaited
  bool waiting_ = false;
};
