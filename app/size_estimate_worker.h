// The expected GIF size worked out away from the window's thread, so that
// sampling large frames never holds the window. Each request cancels the one
// before it; only the newest request's result is given, on the owner's
// thread, and the results of older ones are dropped.
// Thread rule: the owner's thread creates it, calls Request, Cancel and
// Busy, receives the result and destroys it; each request is a background
// task (app/background_task.h) that touches only its copies of the frames
// and options and the frame files, and hands its result over as a step on
// the owner's thread.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/background_task.h"
#include "assembly/frame_treatment.h"
#include "capture/frame_list.h"

class TSizeEstimateWorker : public QObject {
 public:
  // `done` receives the newest request's bytes, or nothing when the
  // estimate failed (a frame file that cannot be read).
  using TDone = std::function<void(std::optional<uint64_t> bytes)>;
  // The destructor cancels every request and waits for them.
  TSizeEstimateWorker(QObject* owner, TDone done) : QObject(owner), done_(std::move(done)) {}

  // Starts estimating the GIF of `list` with `options`; the request before
  // is cancelled and its result will not be given.
  void Request(TFrameList list, TFrameOptions options, int32_t latency_ms);
  // Cancels the request running; no result is given until the next request.
  void Cancel();
  // Whether a request's result is still to come.
  bool Busy() const { return waiting_; }

 private:
  TDone done_;
  bool waiting_ = false;
  TNewestTask task_;  // last: it goes first, so no result arrives at members gone
};
