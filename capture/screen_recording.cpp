#include "capture/screen_recording.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

#include "capture/frame_files.h"
#include "capture/recording_times.h"
#include "platform/bitmap.h"

namespace {

// Pictures that may wait between the grab and the disk (about 19 MB at
// 1024x768). When all wait, the next picture is skipped and its gap shows
// in the times as dropped frames.
constexpr int kWaitingPictures = 8;

struct TTakenPicture {
  std::unique_ptr<TBitmap> picture;
  int64_t time_us = 0;
};

// The pictures between the grab thread and the writing thread.
class TPictureQueue {
 public:
  explicit TPictureQueue(std::vector<std::unique_ptr<TBitmap>> free) : free_(std::move(free)) {}

  // Grab side: a free picture, or null when all wait to be written.
  std::unique_ptr<TBitmap> TakeFree() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_.empty()) return nullptr;
    std::unique_ptr<TBitmap> picture = std::move(free_.back());
    free_.pop_back();
    return picture;
  }
  void Push(TTakenPicture taken) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      taken_.push_back(std::move(taken));
    }
    ready_.notify_one();
  }
  // The grab has ended; `failure` is what ended it, if anything.
  void End(std::exception_ptr failure) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ended_ = true;
      failure_ = failure;
    }
    ready_.notify_one();
  }

  // Writing side: the next picture, or false once the grab has ended and
  // every picture was taken.
  bool Next(TTakenPicture& taken) {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [&] { return !taken_.empty() || ended_; });
    if (taken_.empty()) return false;
    taken = std::move(taken_.front());
    taken_.pop_front();
    return true;
  }
  void GiveBack(std::unique_ptr<TBitmap> picture) {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(std::move(picture));
  }
  std::exception_ptr Failure() {
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::unique_ptr<TBitmap>> free_;
  std::deque<TTakenPicture> taken_;
  bool ended_ = false;
  std::exception_ptr failure_;
};

// Copies a Bgr24 or Bgrx32 picture into the 24-bit `to` of its size.
void CopyRows(const TPixelView& from, TBitmap& to) {
  const TMutablePixelView rows = to.MutableView();
  const size_t row_bytes = size_t(from.width) * 3;
  for (int y = 0; y < from.height; ++y) {
    const uint8_t* in = from.Row(y);
    uint8_t* out = rows.Row(y);
    if (from.layout == TPixelLayout::Bgr24) {
      std::memcpy(out, in, row_bytes);
      continue;
    }
    for (int x = 0; x < from.width; ++x, in += 4, out += 3) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
    }
  }
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
  const TPixelView x = a.View(), y = b.View();
  const size_t row_bytes = size_t(x.width) * 3;
  for (int r = 0; r < x.height; ++r) {
    if (std::memcmp(x.Row(r), y.Row(r), row_bytes) != 0) return false;
  }
  return true;
}

// Gives `file_name` the same file as `existing` (a hard link): the picture
// is not written twice. False where the file system has no such links.
// Frame files are always made anew under their name, never written through
// it, so a later change to either name leaves the other whole.
bool ShareFile(const std::string& existing, const std::string& file_name) {
  ::unlink(file_name.c_str());
  return ::link(existing.c_str(), file_name.c_str()) == 0;
}

}  // namespace

TScreenRecording::TScreenRecording(TScreenSource& source, const TFrameFolder& folder,
                                   int frames_per_second)
    : source_(source), folder_(folder), interval_us_(1000000 / frames_per_second) {}

TRecordingStatus TScreenRecording::Status() const {
  return {frames_.load(), dropped_.load(), recorded_ms_.load()};
}

TFrameList TScreenRecording::Run(int64_t limit_ms) {
  const int width = source_.Width(), height = source_.Height();
  std::vector<std::unique_ptr<TBitmap>> pictures;
  // One more than may wait: the writer holds the last one written.
  for (int i = 0; i < kWaitingPictures + 1; ++i)
    pictures.push_back(std::make_unique<TBitmap>(width, height, pf24bit));
  TPictureQueue queue(std::move(pictures));

  std::thread grab([&] {
    std::exception_ptr failure;
    try {
      int64_t first_us = 0, last_kept_us = 0, previous_us = 0;
      bool started = false, seen = false, any = false;
      while (!stop_) {
        const TScreenFrame frame = source_.NextFrame();
        if (!started) {
          // The source keeps its pace from the moment it opened: the pictures
          // it owes for the time before the first call come back to back.
          // The recording starts with the first picture taken on time.
          const bool on_time = seen && KeepsPicture(previous_us, frame.time_us, interval_us_);
          seen = true;
          previous_us = frame.time_us;
          if (!on_time) continue;
          started = true;
          first_us = frame.time_us;
        }
        const int64_t time_us = frame.time_us - first_us;
        if (limit_ms > 0 && time_us >= limit_ms * 1000) break;
        if (any && !KeepsPicture(last_kept_us, time_us, interval_us_)) continue;
        if (frame.pixels.width != width || frame.pixels.height != height) {
          throw EScreenError("the recorded area changed size from " + std::to_string(width) + "x" +
                             std::to_string(height) + " during the recording");
        }
        std::unique_ptr<TBitmap> picture = queue.TakeFree();
        if (!picture) continue;
        CopyRows(frame.pixels, *picture);
        queue.Push({std::move(picture), time_us});
        any = true;
        last_kept_us = time_us;
      }
    } catch (...) {
      failure = std::current_exception();
    }
    queue.End(failure);
  });

  TFrameList list;
  std::vector<int64_t> times;
  // The picture last written, held back from the grab until the next one
  // is written: a screen that did not change is linked, not written again.
  std::unique_ptr<TBitmap> last;
  try {
    TTakenPicture taken;
    while (queue.Next(taken)) {
      const int n = static_cast<int>(list.frames.size()) + 1;
      TFrameEntry entry;
      entry.file_name = folder_.FrameFile(n);
      const bool same = last && SamePixels(*last, *taken.picture) &&
                        ShareFile(list.frames.back().file_name, entry.file_name);
      if (!same) WriteFrameFile(*taken.picture, entry.file_name);
      if (last) queue.GiveBack(std::move(last));
      last = std::move(taken.picture);
      entry.source_time = taken.time_us / 1e6;
      entry.caption = std::to_string(n) + " (" + std::to_string(taken.time_us / 1000) + "ms)";
      list.frames.push_back(std::move(entry));
      times.push_back(taken.time_us);
      frames_ = n;
      dropped_ = DroppedFrames(n, taken.time_us, interval_us_);
      recorded_ms_ = taken.time_us / 1000;
    }
  } catch (...) {
    stop_ = true;
    grab.join();
    throw;
  }
  grab.join();
  if (const std::exception_ptr failure = queue.Failure()) std::rethrow_exception(failure);
  const std::vector<int32_t> delays = DelaysOfTimes(times, interval_us_);
  for (size_t i = 0; i < delays.size(); ++i) list.frames[i].delay_ms = delays[i];
  return list;
}
