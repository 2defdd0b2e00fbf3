// Helpers shared by the media graph tests.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/bitmap.h"
#include "platform/media/media_graph.h"
#include "tests/platform/media/clip_maker.h"

namespace media_test {

using namespace std::chrono_literals;

inline constexpr int64_t kMs = 10000;  // 100 ns units in a millisecond

// The frame number drawn in a frame; -2 when there is no frame.
inline int FrameNumber(const TVideoFramePtr& f) {
  return f ? test_clips::ReadFrameNumber(f->Pixels(), f->stride, f->width, f->height) : -2;
}

// The frame number drawn in a grabbed bitmap (read without changing it).
inline int FrameNumber(TBitmap& b) {
  const TBitmap& read = b;
  return test_clips::ReadFrameNumber(static_cast<const uint8_t*>(read.ScanLine(0)), static_cast<int>(read.RowBytes()),
                                     b.Width(), b.Height());
}

// Polls `done` until it holds or `limit` passes.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

}  // namespace media_test
